#pragma once

#include "design/core/TextRange.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace scrivet {

// The small markup of a draft. Blocks are separated by blank lines: a heading
// ("#" to "######" and a space), a note definition ("[^label]: text"), a table
// (every line starts with "|"), a block quote (">") or a paragraph. Inside a
// block, one, two or three asterisks make italic, bold or both,
// "[^label]" is a note reference, and a backslash before a markup character
// makes it plain text (draftEscapes). All positions count UTF-16 units. Pure
// functions: no state, nothing fails.
namespace ManuscriptMarkup {

// One byte of style per UTF-16 unit; styles combine by union.
struct InlineStyle {
    quint8 rawValue = 0;

    static constexpr quint8 italic = 1;
    static constexpr quint8 bold = 2;
    static constexpr quint8 noteReference = 4;
    static constexpr quint8 noteLabel = 8;

    bool isEmpty() const { return rawValue == 0; }
    bool contains(quint8 member) const { return (rawValue & member) == member; }
    bool isNote() const { return rawValue & (noteReference | noteLabel); }

    friend bool operator==(const InlineStyle &, const InlineStyle &) = default;
};

// A stretch of non-markup text with one non-empty style.
struct StyleRun {
    TextRange range;
    InlineStyle style;

    friend bool operator==(const StyleRun &, const StyleRun &) = default;
};

// What kind of block a block is; `level` counts only for a heading (1 to 6).
struct BlockKind {
    enum Case { heading, paragraph, noteDefinition, table, blockQuote };
    Case kind = paragraph;
    int level = 0;

    static BlockKind headingOf(int level) { return {heading, level}; }

    bool isHeading() const { return kind == heading; }
    friend bool operator==(const BlockKind &, const BlockKind &) = default;
};

// One block parsed in place in a larger text, in that text's coordinates.
struct ParsedBlock {
    BlockKind kind;
    // The block without the spacing units at its ends.
    TextRange contentRange;
    // The characters a display leaves out: non-empty, by location.
    std::vector<TextRange> markupRanges;
    // Styled text that is not markup, in order.
    std::vector<StyleRun> runs;
};

// Tab, line feed, carriage return, space and no-break space.
bool isSpacingUnit(char16_t unit);

// The block in `range` of `text`; none when the range is empty or holds only
// spacing units. The scan is linear in the block's length.
std::optional<ParsedBlock> parseBlock(QStringView text, TextRange range);

// A block written for a display that knew no escapes, as drafts were before
// them, in the form that shows the same now: each "\", "*" and "[" of "[^"
// that display showed as text is escaped (draftEscapes), its markup stays.
// A table, never scanned, stays as it is.
QString escapingUnescapedBlock(QStringView block);

// The paragraphs (ranges between blank lines) around an edited range, from
// the paragraph that holds its start to the one that holds its end.
std::vector<TextRange> paragraphRanges(QStringView text, TextRange range);

} // namespace ManuscriptMarkup

} // namespace scrivet
