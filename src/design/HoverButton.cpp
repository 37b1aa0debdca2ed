/*
 * Schedules a repaint on pointer enter and leave, then runs the base handler.
 */
#include "design/HoverButton.h"

namespace scrivet {

void HoverButton::enterEvent(QEnterEvent *event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent *event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace scrivet
