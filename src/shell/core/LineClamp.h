#pragma once

#include <QFont>
#include <QString>

namespace scrivet {

// Fitting wrapped text into a few lines: the text is laid out once at the
// width and, when it runs past the last line, cut on that line at the last
// place a line may break (a space, or between two ideographs) that leaves
// room for the ending; inside a word longer than the line, at the last whole
// character. Cost: one layout and a binary search on one line, whatever the
// text's length.
namespace LineClamp {

// The text whole when it fits in `maxLines` lines of `width` at `font`,
// otherwise its cut beginning, trailing spaces dropped, followed by `ending`.
QString clamp(const QString &text, const QFont &font, qreal width, int maxLines, const QString &ending);

} // namespace LineClamp

} // namespace scrivet
