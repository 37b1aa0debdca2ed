#pragma once

#include "design/core/ManuscriptMarkup.h"

#include <QString>
#include <optional>
#include <vector>

namespace scrivet {

// One block made ready for display: its text without markup, one style and
// one source offset per UTF-16 unit of that text.
struct ManuscriptDisplay {
    ManuscriptMarkup::BlockKind kind;
    QString text;
    std::vector<ManuscriptMarkup::InlineStyle> styles;
    // Strictly increasing; the k-th unit of `text` is `source` at the k-th offset.
    std::vector<qsizetype> sourceOffsets;
    QString source;

    ManuscriptDisplay() = default;
    explicit ManuscriptDisplay(const QString &source);

    // The range of `text` that shows a quoted passage: found in the source
    // (markup and all), else in the text, else in the text without the
    // quote's asterisks. None for a blank quote or when it is not found.
    std::optional<TextRange> displayRange(const QString &quote) const;
    // The smallest range of `text` covering every unit whose source offset
    // lies in the source range; none when no unit does.
    std::optional<TextRange> displayRangeForSource(TextRange sourceRange) const;

    friend bool operator==(const ManuscriptDisplay &, const ManuscriptDisplay &) = default;
};

} // namespace scrivet
