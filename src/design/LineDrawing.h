#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <initializer_list>

namespace scrivet {

// The pieces the line-drawn symbols (design/SymbolPainter.h) and the rail's
// glyphs share: a stroke pen, the 24-unit grid they are drawn on, and paths
// through a list of points.

// Units across a side of the grid.
constexpr double lineDrawingGridUnits = 24;

// Maps the 24 × 24 grid onto `box`: 24 units across its width and 24 down its
// height, the grid's origin at the box's top left.
QTransform lineDrawingGrid(const QRectF &box);

// A solid pen of the given width; round caps and joins unless asked otherwise.
QPen strokePen(const QColor &color, double width, Qt::PenCapStyle cap = Qt::RoundCap,
               Qt::PenJoinStyle join = Qt::RoundJoin);

// Straight lines through `points` in order, closed back to the first when
// `closed`. Empty for no points.
QPainterPath polylinePath(std::initializer_list<QPointF> points, bool closed = false);

// The same lines added to `path` as a subpath of their own.
void addPolyline(QPainterPath &path, std::initializer_list<QPointF> points, bool closed = false);

} // namespace scrivet
