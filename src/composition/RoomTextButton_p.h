#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QSizeF>

namespace scrivet::detail {

// A text button of the room without chrome: its text in a font and colour,
// a shade darker while pressed, the pointing hand over it, and the focus
// ring around it while it has the keyboard.
class RoomTextButton final : public QAbstractButton {
public:
    RoomTextButton(const QString &text, const QFont &font, const QColor &color, QWidget *parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The room between the text and each side, left and right, above and
    // below, that keeps it clear of the focus ring.
    static constexpr QSizeF ringRoom{4, 2};

    QColor m_color;
};

} // namespace scrivet::detail
