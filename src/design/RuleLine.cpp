/*
 * Fills a widget fixed at one pixel high with one colour, whatever its width.
 */
#include "design/RuleLine.h"

#include <QPainter>

namespace scrivet {

RuleLine::RuleLine(QColor color, QWidget *parent) : QWidget(parent), m_color(std::move(color))
{
    setFixedHeight(1);
}

void RuleLine::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_color);
}

} // namespace scrivet
