/*
 * Paints a filled, optionally outlined box, with the widget's paint event passing its stored
 * values to the static paint that other widgets can call with their own painter.
 */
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
    paint(painter, rect(), m_radius, m_fill, m_stroke, m_strokeWidth);
}

void FramedBox::paint(QPainter &painter, const QRect &rect, double radius, const QColor &fill, const QColor &stroke,
                      double strokeWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path: a stroke of 2 moves the box in by 1, so the line covers 0 to 2
    // from the edge.
    const double inset = strokeWidth / 2.0;
    const QRectF box = QRectF(rect).adjusted(inset, inset, -inset, -inset);
    // Qt draws a pen of width 0 as a one-pixel line, so no outline needs NoPen.
    painter.setPen(strokeWidth > 0 && stroke.alpha() > 0 ? QPen(stroke, strokeWidth) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    if (radius > 0)
        painter.drawRoundedRect(box, radius, radius);
    else
        painter.drawRect(box);
    painter.restore();
}

} // namespace scrivet
