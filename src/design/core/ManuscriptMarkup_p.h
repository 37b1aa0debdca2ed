#pragma once

#include "design/core/ManuscriptMarkup.h"

namespace scrivet::detail {

// The inline scan's working state over one block: one style byte per unit
// and the markup found so far, positions counted from the block's start.
struct InlineScan {
    QStringView units;
    std::vector<ManuscriptMarkup::InlineStyle> styles;
    std::vector<TextRange> markup;
    // Whether a backslash makes the next markup character plain; drafts
    // written before escapes read without.
    bool escapes = true;

    InlineScan(QStringView block, bool escapes)
        : units(block)
        , styles(static_cast<size_t>(block.size()))
        , escapes(escapes)
    {
    }

    // Emphasis and note references in [from, to).
    void scan(qsizetype from, qsizetype to);
};

// The block's kind, markup and runs, for a block that begins and ends with a
// unit that is not a spacing unit; with `escapes` off a backslash is text.
ManuscriptMarkup::ParsedBlock classify(QStringView block, bool escapes = true);

// Lines split at every line feed and every carriage return.
std::vector<TextRange> lineRanges(QStringView block);

// Ranges of length 0 dropped, the rest sorted by location.
std::vector<TextRange> normalizedMarkup(std::vector<TextRange> ranges);

// One run per stretch of equal non-empty style outside the markup.
std::vector<ManuscriptMarkup::StyleRun> styleRuns(const std::vector<ManuscriptMarkup::InlineStyle> &styles,
                                                  const std::vector<TextRange> &markup);

} // namespace scrivet::detail
