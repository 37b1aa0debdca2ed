#pragma once

#include <functional>

class QWidget;

namespace scrivet {

// Keeps the ages a widget shows current without a timer of its own:
// `reword` runs at once, again each time the widget is shown anew and each
// time its window becomes active again, so "2 min. ago" has moved on when
// the writer comes back to it.
void keepAgesCurrent(QWidget &widget, std::function<void()> reword);

} // namespace scrivet
