/*
 * Draws a text button without a frame and sizes it to leave room for its focus ring. Measuring and
 * painting both read the widget's own text and font, so they stay in step when either is changed
 * later.
 */
#include "composition/RoomTextButton_p.h"

#include "design/FocusRing.h"
#include "design/core/ControlLook.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace scrivet::detail {

RoomTextButton::RoomTextButton(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setText(text);
    setFont(font);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
}

QSize RoomTextButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // A text 50.3 wide gives 58.3 with the ring room, 59 rounded up and 61 with the 2 spare;
    // painting leaves it 61 - 8 = 53.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 2 * ringRoom.width())) + 2,
                 int(std::ceil(metrics.height() + 2 * ringRoom.height())));
}

void RoomTextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(isDown() ? m_color.darker(120) : m_color);
    painter.setFont(font());
    painter.drawText(QRectF(rect()).adjusted(ringRoom.width(), 0, -ringRoom.width(), 0),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
    paintFocusRing(painter, *this, QRectF(rect()), ControlLook::smallCornerRadius);
}

} // namespace scrivet::detail
