#include "design/FramedBox.h"

#include <QPainter>

namespace scrivet {

FramedBox::FramedBox(double radius, const QColor &fill, const QColor &stroke, double strokeWidth, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(fill)
    , m_stroke(stroke)
    , m_strokeWidth(strokeWidth)
{
}

void FramedBox::setColors(const QColor &fill, const QColor &stroke)
{
    m_fill = fill;
    m_stroke = stroke;
    update();
}

void FramedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = m_strokeWidth / 2.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(m_strokeWidth > 0 && m_stroke.alpha() > 0 ? QPen(m_stroke, m_strokeWidth) : QPen(Qt::NoPen));
    painter.setBrush(m_fill);
    if (m_radius > 0)
        painter.drawRoundedRect(box, m_radius, m_radius);
    else
        painter.drawRect(box);
}

} // namespace scrivet
