#include "design/MenuPlacement.h"

#include <QMenu>
#include <QWidget>
#include <algorithm>

namespace scrivet {

namespace {

// The start of a span of `length` placed at `wanted` and moved in to lie
// between `low` and `high` (inclusive), or at `low` when it is longer.
int keptWithin(int wanted, int length, int low, int high)
{
    return std::clamp(wanted, low, std::max(low, high + 1 - length));
}

} // namespace

QPoint menuPosition(const QSize &size, const QRect &anchor, const QRect &bounds, int gap)
{
    int x = anchor.left();
    if (x + size.width() > bounds.right() + 1)
        x = anchor.right() + 1 - size.width();
    x = keptWithin(x, size.width(), bounds.left(), bounds.right());

    int y = anchor.bottom() + 1 + gap;
    const int above = anchor.top() - gap - size.height();
    if (y + size.height() > bounds.bottom() + 1 && above >= bounds.top())
        y = above;
    y = keptWithin(y, size.height(), bounds.top(), bounds.bottom());
    return {x, y};
}

QRect windowBounds(const QWidget *widget)
{
    const QWidget *window = widget->window();
    while (window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    return {window->mapToGlobal(QPoint(0, 0)), window->size()};
}

void popUpMenu(QMenu *menu, QWidget *anchor, int gap)
{
    menu->ensurePolished();
    const QRect at(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    menu->popup(menuPosition(menu->sizeHint(), at, windowBounds(anchor), gap));
}

} // namespace scrivet
