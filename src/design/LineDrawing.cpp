/*
 * Builds the transform, pen and paths for line drawings, with polylinePath being addPolyline on a
 * fresh path.
 */
#include "design/LineDrawing.h"

namespace scrivet {

QTransform lineDrawingGrid(const QRectF &box)
{
    // A 48 × 48 box at (10, 20) scales by 2, so grid point (12, 12) lands on (34, 44).
    return QTransform(box.width() / lineDrawingGridUnits, 0, 0, box.height() / lineDrawingGridUnits, box.x(), box.y());
}

QPen strokePen(const QColor &color, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    return QPen(color, width, Qt::SolidLine, cap, join);
}

QPainterPath polylinePath(std::initializer_list<QPointF> points, bool closed)
{
    QPainterPath path;
    addPolyline(path, points, closed);
    return path;
}

void addPolyline(QPainterPath &path, std::initializer_list<QPointF> points, bool closed)
{
    // An empty list has no first point to read.
    if (points.size() == 0)
        return;
    auto point = points.begin();
    path.moveTo(*point);
    for (++point; point != points.end(); ++point)
        path.lineTo(*point);
    if (closed)
        path.closeSubpath();
}

} // namespace scrivet
