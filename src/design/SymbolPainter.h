#pragma once

#include "design/core/Symbol.h"

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace scrivet {

// Paints one of the controls' symbols, drawn by our own painter code, into a
// square box (the symbol's point size is the box's side).
void paintSymbol(QPainter &painter, Symbol symbol, const QRectF &box, const QColor &color);

// The symbol as an icon, for menus.
QIcon symbolIcon(Symbol symbol, const QColor &color, int size = 16);

} // namespace scrivet
