/*
 * Splits manuscript text into paragraphs, and parses a block into its kind, its markup ranges and
 * its styled runs. Parsing trims the block, tells its kind from how it opens and, except for
 * tables, scans it for notes and emphasis. The scan collects markup out of order and styles per
 * unit, so both are then sorted and merged. Classification counts from the trimmed start; the
 * public parse shifts the results to offsets in the whole text. The escaping function runs the
 * same classification with escapes off to learn which characters are real markup.
 */
#include "design/core/ManuscriptMarkup.h"
#include "design/core/ManuscriptMarkup_p.h"

#include "core/DraftEscapes.h"

#include <array>
#include <limits>

namespace scrivet {

using ManuscriptMarkup::BlockKind;
using ManuscriptMarkup::InlineStyle;
using ManuscriptMarkup::isSpacingUnit;
using ManuscriptMarkup::ParsedBlock;
using ManuscriptMarkup::StyleRun;

// A fixed set rather than Unicode's notion of white space; any other space character counts as
// text here.
bool ManuscriptMarkup::isSpacingUnit(char16_t unit)
{
    return unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u' ' || unit == u'\u00A0';
}

namespace {

bool isLineBreak(char16_t unit)
{
    return unit == u'\n' || unit == u'\r';
}

char16_t at(QStringView units, qsizetype i)
{
    return units[i].unicode();
}

// The first unit at or after `from` in a line that is not a spacing unit, or
// the line's end.
qsizetype firstNonSpacing(QStringView units, TextRange line)
{
    qsizetype i = line.location;
    while (i < line.end() && isSpacingUnit(at(units, i)))
        ++i;
    return i;
}

// 2 when `p` holds a backslash that makes the next unit literal (a draft
// escape such as "\*" or "\#"), else 1. Imported text escapes these so
// that it keeps its characters.
qsizetype escapeLength(QStringView units, qsizetype p, qsizetype to, bool escapes)
{
    // A backslash just before `to` stands for itself, and the bound also keeps the read of the
    // next unit in range.
    if (!escapes || at(units, p) != u'\\' || p + 1 >= to)
        return 1;
    return draftEscapes::isEscapable(units[p + 1]) ? 2 : 1;
}

// The length of the run of "*" at `p`, bounded by `to`.
qsizetype asteriskRun(QStringView units, qsizetype p, qsizetype to)
{
    qsizetype end = p;
    while (end < to && at(units, end) == u'*')
        ++end;
    return end - p;
}

// The closing run for an opening run of `length` asterisks: a run of exactly
// that length, not preceded by a spacing unit. Runs that do not close are
// skipped whole. -1 when there is none before `to`.
qsizetype findCloser(QStringView units, qsizetype from, qsizetype to, qsizetype length, bool escapes)
{
    // For "*a **b** c*" and length 1 the search starts at 1, passes over the double runs at 3 and
    // 6, and returns 10.
    qsizetype q = from;
    while (q < to) {
        if (at(units, q) != u'*') {
            q += escapeLength(units, q, to, escapes);
            continue;
        }
        const qsizetype run = asteriskRun(units, q, to);
        // Reading the unit before `q` needs `from` to be at least 1, which holds because a search
        // starts just past an opening run.
        if (run == length && !isSpacingUnit(at(units, q - 1)))
            return q;
        q += run;
    }
    return -1;
}

// Only lengths 1 to 3 reach this, since the scan treats longer runs as text; the default is
// therefore three asterisks, both styles at once.
quint8 emphasis(qsizetype length)
{
    switch (length) {
    case 1: return InlineStyle::italic;
    case 2: return InlineStyle::bold;
    default: return InlineStyle::italic | InlineStyle::bold;
    }
}

} // namespace

namespace detail {

// Walks the range once, adding markup and setting style bits at offsets in the whole block, and
// calls itself for the inside of each emphasised span. In "**a *b* c**" the outer pair is at 0 and
// 9 and the inner pair at 4 and 6, so "b" ends up both bold and italic.
void InlineScan::scan(qsizetype from, qsizetype to)
{
    // Per opening-run length, the position from which no closing run exists
    // before `to`. A search always starts just past an opening run, on a unit
    // that is not "*", so every search sees the same runs; once one fails,
    // every later search of that length fails too and is skipped. This keeps a
    // block of many unclosed runs linear.
    std::array<qsizetype, 4> noCloserFrom;
    // Indexed by run length, so slot 0 is unused; the largest value means that no search of that
    // length has failed yet.
    noCloserFrom.fill(std::numeric_limits<qsizetype>::max());
    // The first spacing unit or "]" at or after `labelFrom`, or `to`: every
    // later label that starts before it ends at the same place.
    qsizetype labelFrom = -1;
    qsizetype labelStop = -1;

    qsizetype p = from;
    while (p < to) {
        const char16_t unit = at(units, p);
        // Only the backslash becomes markup. Stepping over both units keeps the escaped one from
        // opening emphasis or a note.
        if (escapeLength(units, p, to, escapes) == 2) {
            markup.push_back({p, 1});
            p += 2;
            continue;
        }
        if (unit == u'[') {
            if (p + 2 < to && at(units, p + 1) == u'^') {
                const qsizetype start = p + 2;
                // Without the kept end, a long run of "[^[^[^" would be walked to its end again
                // from each "[^".
                if (labelFrom < 0 || start > labelStop) {
                    labelFrom = start;
                    labelStop = start;
                    while (labelStop < to && !isSpacingUnit(at(units, labelStop)) && at(units, labelStop) != u']')
                        ++labelStop;
                }
                const qsizetype stop = labelStop;
                const bool closed = stop < to && at(units, stop) == u']';
                const bool definition = stop + 1 < to && at(units, stop + 1) == u':';
                // An empty label or one followed by a colon is not a reference; the "[" then
                // passes as text and the scan goes on at the next unit. A plain "[^1]" at 0 hides
                // units 0, 1 and 3 and styles unit 2.
                if (closed && stop > start && !definition) {
                    markup.push_back({p, 2});
                    markup.push_back({stop, 1});
                    for (qsizetype i = start; i < stop; ++i)
                        styles[static_cast<size_t>(i)].rawValue |= InlineStyle::noteReference;
                    p = stop + 1;
                    continue;
                }
            }
            ++p;
            continue;
        }
        if (unit == u'*') {
            const qsizetype length = asteriskRun(units, p, to);
            // A run that reaches the end has nothing after it to emphasise, and nothing is left to
            // scan.
            if (p + length >= to)
                return;
            const qsizetype after = p + length;
            if (length >= 4 || isSpacingUnit(at(units, after))) {
                p = after;
                continue;
            }
            const qsizetype closer =
                after >= noCloserFrom[static_cast<size_t>(length)] ? -1 : findCloser(units, after, to, length, escapes);
            if (closer < 0) {
                noCloserFrom[static_cast<size_t>(length)] = after;
                p = after;
                continue;
            }
            markup.push_back({p, length});
            markup.push_back({closer, length});
            // The closer becomes the inner scan's end, so inner emphasis cannot pair with
            // asterisks outside its span. The failure and label records depend on that end, which
            // is why each call keeps its own.
            scan(after, closer);
            for (qsizetype i = after; i < closer; ++i)
                styles[static_cast<size_t>(i)].rawValue |= emphasis(length);
            p = closer + length;
            continue;
        }
        ++p;
    }
}

// Each break unit ends a line, so "\r\n" leaves an empty line between: "a\r\nb" gives (0, 1), (2,
// 0) and (3, 1). Callers pass over such empty lines.
std::vector<TextRange> lineRanges(QStringView block)
{
    std::vector<TextRange> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < block.size(); ++i) {
        if (isLineBreak(at(block, i))) {
            lines.push_back({start, i - start});
            start = i + 1;
        }
    }
    lines.push_back({start, block.size() - start});
    return lines;
}

// The scan records a pair's two ends before what lies inside, so "**a *b* c**" arrives as 0, 9, 4,
// 6 and leaves as 0, 4, 6, 9.
std::vector<TextRange> normalizedMarkup(std::vector<TextRange> ranges)
{
    std::erase_if(ranges, [](const TextRange &r) { return r.length == 0; });
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const TextRange &a, const TextRange &b) { return a.location < b.location; });
    return ranges;
}

// A run ends where the style changes or a markup unit intervenes. "**a *b* c**" gives bold at 2 to
// 4, bold italic at 5 to 6 and bold at 7 to 9, ends excluded.
std::vector<StyleRun> styleRuns(const std::vector<InlineStyle> &styles, const std::vector<TextRange> &markup)
{
    const qsizetype n = static_cast<qsizetype>(styles.size());
    std::vector<bool> hidden(styles.size(), false);
    for (const TextRange &r : markup) {
        for (qsizetype i = std::max<qsizetype>(0, r.location); i < std::min(n, r.end()); ++i)
            hidden[static_cast<size_t>(i)] = true;
    }
    std::vector<StyleRun> runs;
    qsizetype i = 0;
    while (i < n) {
        const InlineStyle style = styles[static_cast<size_t>(i)];
        if (style.isEmpty() || hidden[static_cast<size_t>(i)]) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && styles[static_cast<size_t>(end)] == style && !hidden[static_cast<size_t>(end)])
            ++end;
        runs.push_back({{i, end - i}, style});
        i = end;
    }
    return runs;
}

namespace {

bool isTable(QStringView block)
{
    // One line with text that does not start with "|" is enough to make the block something other
    // than a table; blank lines do not count against it.
    for (const TextRange &line : lineRanges(block)) {
        const qsizetype first = firstNonSpacing(block, line);
        if (first < line.end() && at(block, first) != u'|')
            return false;
    }
    return true;
}

// The end of a heading's markup (number signs and spaces), or none.
std::optional<std::pair<int, qsizetype>> heading(QStringView block)
{
    const qsizetype n = block.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (isLineBreak(at(block, i)))
            return std::nullopt;
    }
    qsizetype hashes = 0;
    while (hashes < n && at(block, hashes) == u'#')
        ++hashes;
    // One to six number signs and a space are required: "## Title" gives level 2 and text from 3,
    // while "#Title" stays a paragraph.
    if (hashes < 1 || hashes > 6 || hashes >= n || at(block, hashes) != u' ')
        return std::nullopt;
    qsizetype textStart = hashes;
    while (textStart < n && at(block, textStart) == u' ')
        ++textStart;
    if (textStart >= n)
        return std::nullopt;
    return std::pair{static_cast<int>(hashes), textStart};
}

// The position of the label's closing "]" of a note definition, or none.
std::optional<qsizetype> noteDefinition(QStringView block)
{
    const qsizetype n = block.size();
    // The shortest definition is five units, as in "[^a]:".
    if (n < 5 || at(block, 0) != u'[' || at(block, 1) != u'^')
        return std::nullopt;
    qsizetype stop = 2;
    while (stop < n && !isSpacingUnit(at(block, stop)) && at(block, stop) != u']')
        ++stop;
    if (stop == 2 || stop + 1 >= n || at(block, stop) != u']' || at(block, stop + 1) != u':')
        return std::nullopt;
    return stop;
}

} // namespace

// The block must be trimmed and not empty, since its first unit is read unchecked; both callers
// return early for blank text. A table is returned without markup or runs, so its asterisks stay
// as written.
ParsedBlock classify(QStringView block, bool escapes)
{
    const qsizetype n = block.size();
    ParsedBlock result;
    result.contentRange = {0, n};
    if (at(block, 0) == u'|' && isTable(block)) {
        result.kind = {BlockKind::table};
        return result;
    }

    InlineScan scan(block, escapes);
    if (const auto head = heading(block)) {
        result.kind = BlockKind::headingOf(head->first);
        scan.markup.push_back({0, head->second});
        scan.scan(head->second, n);
    } else if (const auto stop = noteDefinition(block)) {
        result.kind = {BlockKind::noteDefinition};
        scan.markup.push_back({0, 2});
        scan.markup.push_back({*stop, 2});
        for (qsizetype i = 2; i < *stop; ++i)
            scan.styles[static_cast<size_t>(i)].rawValue |= InlineStyle::noteLabel;
        scan.scan(*stop + 2, n);
    } else if (at(block, 0) == u'>') {
        result.kind = {BlockKind::blockQuote};
        for (const TextRange &line : lineRanges(block)) {
            const qsizetype first = firstNonSpacing(block, line);
            if (first < line.end() && at(block, first) == u'>') {
                // One space after the ">" is hidden with it and further spaces stay. A line
                // without ">" still belongs to the quote and hides nothing.
                const bool space = first + 1 < line.end() && at(block, first + 1) == u' ';
                scan.markup.push_back({first, space ? 2 : 1});
            }
        }
        // Scanning the block as a whole lets emphasis run across quoted lines; the hidden ">"
        // units only split its style runs.
        scan.scan(0, n);
    } else {
        result.kind = {BlockKind::paragraph};
        scan.scan(0, n);
    }
    result.markupRanges = normalizedMarkup(std::move(scan.markup));
    result.runs = styleRuns(scan.styles, result.markupRanges);
    return result;
}

} // namespace detail

std::optional<ParsedBlock> ManuscriptMarkup::parseBlock(QStringView text, TextRange range)
{
    qsizetype start = std::max<qsizetype>(0, range.location);
    qsizetype end = std::min(text.size(), range.end());
    while (start < end && isSpacingUnit(at(text, start)))
        ++start;
    while (end > start && isSpacingUnit(at(text, end - 1)))
        --end;
    if (start >= end)
        return std::nullopt;

    // For "  *a* " the slice starts at 2, so markup found at 0 and 2 is moved to 2 and 4, and the
    // run at 1 to 3.
    ParsedBlock block = detail::classify(text.sliced(start, end - start));
    block.contentRange = {start, end - start};
    for (TextRange &r : block.markupRanges)
        r.location += start;
    for (StyleRun &run : block.runs)
        run.range.location += start;
    return block;
}

// Puts a backslash before characters that would read as markup but are not, leaving real markup
// and the outer spacing as they are: "2 * 3 and *so*" becomes "2 \* 3 and *so*".
QString ManuscriptMarkup::escapingUnescapedBlock(QStringView block)
{
    qsizetype start = 0;
    qsizetype end = block.size();
    while (start < end && isSpacingUnit(at(block, start)))
        ++start;
    while (end > start && isSpacingUnit(at(block, end - 1)))
        --end;
    if (start >= end)
        return block.toString();
    const QStringView content = block.sliced(start, end - start);
    const ParsedBlock parsed = detail::classify(content, false);
    std::vector<bool> kept(static_cast<size_t>(content.size()), false);
    for (const TextRange &r : parsed.markupRanges) {
        for (qsizetype i = r.location; i < r.end(); ++i)
            kept[static_cast<size_t>(i)] = true;
    }
    // Note labels are not markup ranges, yet they must stay unescaped too, or the label's own
    // characters would change.
    for (const StyleRun &run : parsed.runs) {
        if (!run.style.isNote())
            continue;
        for (qsizetype i = run.range.location; i < run.range.end(); ++i)
            kept[static_cast<size_t>(i)] = true;
    }
    QString out = block.first(start).toString();
    out.reserve(block.size() + block.size() / 8);
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content[i];
        const bool literal = parsed.kind.kind != BlockKind::table && !kept[static_cast<size_t>(i)];
        // A "[" matters only before "^", where it could open a note; elsewhere it needs no
        // backslash.
        if (literal && (c == u'\\' || c == u'*' || (c == u'[' && i + 1 < content.size() && content[i + 1] == u'^')))
            out.append(u'\\');
        out.append(c);
    }
    out.append(block.sliced(end));
    return out;
}

// Returns the paragraphs the range touches, whole. In "aa\n\nbb\n\ncc" the range at 5 of length 1
// moves back to 4 and gives only (4, 2).
std::vector<TextRange> ManuscriptMarkup::paragraphRanges(QStringView text, TextRange range)
{
    const qsizetype length = text.size();
    if (length < 1)
        return {};
    qsizetype start = std::min(length, range.location);
    if (range.location >= 1) {
        while (start >= 2 && !(isLineBreak(at(text, start - 1)) && isLineBreak(at(text, start - 2))))
            --start;
        // Fewer than two units before this point cannot hold a pair of breaks, so the first
        // paragraph starts at 0.
        if (start < 2)
            start = 0;
    } else {
        start = 0;
    }
    const qsizetype interest = range.length >= 1 ? range.location + range.length : range.location;
    const qsizetype limit = std::min(length, interest);

    std::vector<TextRange> paragraphs;
    while (true) {
        const qsizetype found = text.indexOf(u"\n\n", start);
        const qsizetype paragraphEnd = found < 0 ? length : found;
        paragraphs.push_back({start, paragraphEnd - start});
        // Stopping at the limit keeps out a paragraph that begins after the range. Four line
        // breaks in a row yield an empty paragraph, for which the block parse answers none.
        if (found < 0 || paragraphEnd >= limit)
            break;
        start = found + 2;
    }
    return paragraphs;
}

} // namespace scrivet
