#pragma once

#include <QAbstractButton>
#include <QColor>

namespace scrivet::detail {

// A text button of the room without chrome: its text in a font and colour,
// a shade darker while pressed, the pointing hand over it.
class RoomTextButton final : public QAbstractButton {
public:
    RoomTextButton(const QString &text, const QFont &font, const QColor &color, QWidget *parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

} // namespace scrivet::detail
