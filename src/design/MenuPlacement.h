#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QMenu;
class QWidget;

namespace scrivet {

// Where a menu of `size` opens for the control at `anchor`: under it with
// their leading edges aligned, or their trailing edges when the menu would
// cross the trailing side of `bounds`; above the control when only there it
// fits; and always moved in to stay inside `bounds`. Global coordinates.
QPoint menuPosition(const QSize &size, const QRect &anchor, const QRect &bounds, int gap = 0);

// Where a widget's window lies on the screen: the menus and popovers opened
// from it stay inside. A popup counts as the window it was opened from.
QRect windowBounds(const QWidget *widget);

// Opens `menu` under `anchor` (`gap` points below it), inside the anchor's
// window.
void popUpMenu(QMenu *menu, QWidget *anchor, int gap = 0);

} // namespace scrivet
