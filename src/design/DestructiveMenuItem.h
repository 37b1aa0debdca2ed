#pragma once

#include "design/core/Symbol.h"

#include <QString>

class QAction;
class QMenu;

namespace scrivet {

// Adds an item in the destructive role to `menu`: its symbol drawn in the
// warning colour, and the action marked with the property "destructive".
// The caller connects what it does.
QAction *addDestructiveItem(QMenu *menu, Symbol symbol, const QString &text);

} // namespace scrivet
