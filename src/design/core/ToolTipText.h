#pragma once

#include <QString>

namespace scrivet {

// A tooltip that shows outside text (the writer's, an imported file's, the
// model's, a path) exactly as written: tooltips read anything that looks
// like markup as rich text, so "cost < b and c > d" would lose its middle.
// Line breaks are kept; an empty text gives no tooltip.
QString plainToolTip(const QString &text);

} // namespace scrivet
