/*
 * Adds a menu action with a red symbol and a marker property; the menu owns the returned action.
 */
#include "design/DestructiveMenuItem.h"

#include "design/SymbolPainter.h"
#include "design/core/Palette.h"

#include <QAction>
#include <QMenu>

namespace scrivet {

QAction *addDestructiveItem(QMenu *menu, Symbol symbol, const QString &text)
{
    QAction *item = menu->addAction(symbolIcon(symbol, Palette::red()), text);
    item->setProperty("destructive", true);
    return item;
}

} // namespace scrivet
