#pragma once

#include "design/core/ControlLook.h"

#include <QAbstractButton>
#include <QMarginsF>

namespace scrivet {

// The shared part of the application's painted buttons: it follows the
// pointer and reports the state the look is drawn from. The label is plain
// text in the button's font; a caller's font replaces the style's default.
class PaintedButton : public QAbstractButton {
    Q_OBJECT

public:
    // The state drawn now: hover only while enabled, pressed over hover.
    ControlState controlState() const;
    bool isHovering() const { return m_hovering; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    PaintedButton(const QString &text, const QMarginsF &padding, QWidget *parent);

    QRectF labelRect() const;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QMarginsF m_padding;
    bool m_hovering = false;
};

} // namespace scrivet
