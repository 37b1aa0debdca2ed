#pragma once

class QVBoxLayout;
class QWidget;

namespace scrivet {

// Lays out `page` as the desk does: one column at most 1080 pt wide, centred,
// inside margins of 96 pt at the sides, 120 pt above and 64 pt below. Gives
// the column's layout, empty and without spacing, for the page's content.
QVBoxLayout *addDeskColumn(QWidget *page);

} // namespace scrivet
