#pragma once

#include "design/core/Symbol.h"
#include "design/core/TextStyle.h"

#include <QAbstractButton>
#include <QMarginsF>

namespace scrivet {

// The rooms' plain-style buttons: a title with an optional symbol
// before or after it, on an optional fill, inside an optional outline, each
// colour given by the room's views.
class RoomButton final : public QAbstractButton {
    Q_OBJECT

public:
    struct Look {
        TextStyle style;
        QColor text;
        QColor fill = Qt::transparent;
        QColor pressedFill = Qt::transparent;
        QColor stroke = Qt::transparent;
        double strokeWidth = 0.5;
        // Negative: a capsule.
        double radius = 4;
        QMarginsF padding{14, 7, 14, 7};
        Symbol symbol = Symbol::none;
        double symbolSize = 11;
        bool symbolTrailing = false;
        double spacing = 6;
        // Colours while disabled: none keeps the enabled ones at 0.4 opacity.
        std::optional<QColor> disabledText;
        std::optional<QColor> disabledFill;
    };

    RoomButton(const QString &text, Look look, QWidget *parent = nullptr);

    void setLook(Look look);
    const Look &look() const { return m_look; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};

} // namespace scrivet
