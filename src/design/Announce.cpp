/*
 * Stores the message as the window's accessible description, then reports that change; a null
 * widget is ignored.
 */
#include "design/Announce.h"

#include <QAccessible>
#include <QWidget>

namespace scrivet {

void announce(QWidget *from, const QString &message)
{
    if (!from)
        return;
    QWidget *target = from->window();
    target->setAccessibleDescription(message);
    QAccessibleEvent event(target, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace scrivet
