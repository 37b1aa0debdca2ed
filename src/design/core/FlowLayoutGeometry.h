#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

namespace scrivet {

// Rows of children laid out like words in a paragraph: left to right in
// order, a new row when the next child would pass the available width. A row
// always takes its first child, however wide. Children keep their ideal
// sizes; nothing is cached between measuring and placing.
struct FlowLayoutGeometry {
    double spacing = 0;
    double lineSpacing = 0;

    // No proposed width (or an infinite one) means one unbroken row, and the
    // width is that row's without its trailing gap; otherwise the width is
    // the proposed width itself. The height never counts a trailing gap.
    QSizeF sizeThatFits(std::optional<double> proposedWidth, const std::vector<QSizeF> &children) const;
    // The top-left corner of each child within the bounds.
    std::vector<QPointF> placeSubviews(const QRectF &bounds, const std::vector<QSizeF> &children) const;
};

} // namespace scrivet
