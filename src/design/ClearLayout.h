#pragma once

class QLayout;

namespace scrivet {

// Empties `layout`: its widgets leave the widget tree at once (hidden and
// without a parent, so lookups find only what replaces them) and are deleted
// later, as the call may come from a click on one of them; inner layouts are
// emptied the same way.
void clearLayout(QLayout *layout);

} // namespace scrivet
