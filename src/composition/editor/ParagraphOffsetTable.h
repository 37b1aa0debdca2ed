#pragma once

#include "design/core/TextRange.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace scrivet {

// Where the paragraphs of one buffer revision lie, in UTF-16 units: the
// pieces between "\n\n" that hold more than spacing, numbered from 0 as
// splitIntoParagraphs numbers them. Built once per revision (one scan for
// "\n\n", no grapheme walk) and shared by the markers, the highlights and
// the caret's paragraph.
class ParagraphOffsetTable {
public:
    ParagraphOffsetTable() = default;
    explicit ParagraphOffsetTable(QStringView text);

    // Follows an edit of the text the table was built for: `removed` units
    // at `position` replaced by `added` units, `text` being the text after
    // it. When the edit stays inside one paragraph and neither makes nor
    // breaks a paragraph separator, the later paragraphs move by the
    // difference and true is returned; otherwise the table is unchanged and
    // must be built again (false). Costs the edited paragraph, not the text.
    bool followEdit(QStringView text, qsizetype position, qsizetype removed, qsizetype added, bool removedLineFeed);

    int count() const { return int(m_chunks.size()); }
    // The untrimmed piece of paragraph `index`, as paragraphTextRange gives it
    // without a quote; none outside the paragraphs.
    std::optional<TextRange> chunk(int index) const;
    // The paragraph that holds the UTF-16 `offset` (a caret on the blank lines
    // after a paragraph belongs to it; before the first, none), as
    // text::paragraphIndexAtUtf16Offset answers.
    std::optional<int> indexAt(qsizetype offset) const;
    // The paragraph `index` of `text` (the revision the table was built for),
    // narrowed to the trimmed `quote` when the paragraph holds it; at
    // `quoteOffset` (from the paragraph piece's start) when the quote stands
    // there, else its first occurrence.
    std::optional<TextRange> range(int index, const std::optional<QString> &quote, QStringView text,
                                   std::optional<qsizetype> quoteOffset = std::nullopt) const;

private:
    std::vector<TextRange> m_chunks;
};

} // namespace scrivet
