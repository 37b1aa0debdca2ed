/*
 * Measures and places rows of children with one shared walk, so a size and a set of positions
 * asked for with the same width and children break their rows at the same places. Each call starts
 * a new walk at zero and keeps nothing.
 */
#include "design/core/FlowLayoutGeometry.h"

#include <cmath>
#include <limits>

namespace scrivet {

namespace {

// The row-breaking walk both questions share; `place` sees each child's
// position within the rows.
struct RowWalk {
    double x = 0;
    double y = 0;
    double rowHeight = 0;

    template <typename Place>
    void run(double width, const std::vector<QSizeF> &children, double spacing, double lineSpacing, Place place)
    {
        for (const QSizeF &child : children) {
            // A child that fits exactly stays: with width 100, spacing 10 and widths 60, 30 and
            // 20, the second ends at 100, and the third, starting at 110, wraps.
            if (x > 0 && x + child.width() > width) {
                y += rowHeight + lineSpacing;
                x = 0;
                rowHeight = 0;
            }
            place(QPointF(x, y));
            x += child.width() + spacing;
            rowHeight = std::max(rowHeight, child.height());
        }
    }
};

} // namespace

QSizeF FlowLayoutGeometry::sizeThatFits(std::optional<double> proposedWidth, const std::vector<QSizeF> &children) const
{
    const double width = proposedWidth.value_or(std::numeric_limits<double>::infinity());
    RowWalk walk;
    walk.run(width, children, spacing, lineSpacing, [](QPointF) {});
    const double height = walk.y + walk.rowHeight;
    // The walk ends one spacing past the last child; the floor at 0 covers an empty list.
    if (std::isinf(width))
        return {std::max(0.0, walk.x - spacing), height};
    return {width, height};
}

std::vector<QPointF> FlowLayoutGeometry::placeSubviews(const QRectF &bounds, const std::vector<QSizeF> &children) const
{
    std::vector<QPointF> positions;
    positions.reserve(children.size());
    RowWalk walk;
    walk.run(bounds.width(), children, spacing, lineSpacing,
             [&](QPointF at) { positions.push_back(bounds.topLeft() + at); });
    return positions;
}

} // namespace scrivet
