/*
 * Text passes through `blocks`, which splits it into pages, each page into chunks at blank lines,
 * and hands each chunk to `classifyChunk` to become exactly one block. That method tries the block
 * forms in a fixed order and falls back to a paragraph, so no chunk is lost. A block's id is its
 * index in the result, and `outline` copies the id so that an entry can be traced back to its
 * heading. No state is kept between calls apart from constant patterns and strings.
 */
#include "brief/engine/BriefTextLayout.h"

#include "core/Text.h"
#include "model/brief/PageSelection.h"

#include <QRegularExpression>
#include <algorithm>

namespace scrivet {

namespace {

QString trimmedOfLineBreaks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text::isLineBreak(text.at(start)))
        ++start;
    while (end > start && text::isLineBreak(text.at(end - 1)))
        --end;
    return text.mid(start, end - start).toString();
}

// Captures the indentation, the marker and the item's text, in that order. Numbers stop at three
// digits, so a line opening with "2024. " is not an item.
const QRegularExpression &listItemPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(u"^(\\s*)([-\u2022*\u25aa\u25e6\u2013]|\\d{1,3}[.)]|[A-Za-z][.)])\\s+(\\S.*)$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// The closing word boundary needs the number or letter to stand alone: "Part B" and "part iv"
// match, while "Part of the course" does not.
const QRegularExpression &chapterHeadingPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(chapter|part|appendix|annex|section)\s+([0-9]+|[ivxlc]+|[a-z])\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// The first capture is the number without its closing dot or bracket: "2" for "2. Aims", "2.1" for
// "2.1 Aims" and "4 & 5" for "4 & 5 Methods". `headingLevel` derives the level from it.
const QRegularExpression &numberedHeadingPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d+(?:\.\d+)*[a-z]?(?:\s*(?:&|and)\s*\d+[a-z]?)?)[.)]?\s+\S)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

qsizetype wordCount(QStringView line)
{
    qsizetype words = 0;
    bool inWord = false;
    for (QChar c : line) {
        if (c.isSpace()) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

// Bullet glyphs all become one round bullet; numbers and letters keep the form they were written
// in.
QString bulletMarker(const QString &marker)
{
    static const QString bullets = QStringLiteral(u"-\u2022*\u25aa\u25e6\u2013");
    if (marker.size() == 1 && bullets.contains(marker.front()))
        return QStringLiteral(u"\u2022");
    return marker;
}

} // namespace

std::vector<BriefTextLayout::Block> BriefTextLayout::blocks(const QString &text)
{
    QString normalised = text;
    // The later steps split on a bare newline, so a carriage return left behind would stay at the
    // end of each line.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::vector<Block> result;
    const QStringList pageTexts = pages::splitPages(normalised);
    for (qsizetype p = 0; p < pageTexts.size(); ++p) {
        // A break carries the 1-based number of the page it opens, so three pages give breaks 2
        // and 3. A page without text still gets its break.
        if (p > 0)
            result.push_back({qint64(result.size()), Block::PageBreak{p + 1}, {}});
        for (const QString &chunk : paragraphChunks(pageTexts.at(p)))
            result.push_back(classifyChunk(qint64(result.size()), chunk));
    }
    return result;
}

std::vector<BriefTextLayout::OutlineEntry> BriefTextLayout::outline(const std::vector<Block> &blocks)
{
    std::vector<OutlineEntry> entries;
    for (const Block &block : blocks) {
        if (const auto *heading = std::get_if<Block::Heading>(&block.kind))
            entries.push_back({block.id, heading->level, block.text});
    }
    return entries;
}

QStringList BriefTextLayout::paragraphChunks(const QString &pageText)
{
    QStringList chunks;
    for (const QStringList &run : splitAtBlankLines(pageText.split(u'\n'))) {
        // Only line breaks are trimmed here, not spaces, because the first line's indentation sets
        // its list level in `classifyChunk`.
        const QString chunk = trimmedOfLineBreaks(run.join(u'\n'));
        if (!text::trimmedWithinLine(chunk).isEmpty())
            chunks.append(chunk);
    }
    return chunks;
}

QList<QStringList> BriefTextLayout::splitAtBlankLines(const QStringList &lines)
{
    QList<QStringList> runs;
    QStringList current;
    for (const QString &line : lines) {
        if (text::trimmedWithinLine(line).isEmpty()) {
            if (!current.isEmpty())
                runs.append(std::exchange(current, {}));
        } else {
            current.append(line);
        }
    }
    if (!current.isEmpty())
        runs.append(current);
    return runs;
}

// The order of the tests matters. A table comes before `headingLevel` because the single row "|
// AIMS | MARKS |" would otherwise pass as a heading in capitals. Headings come before lists, so
// "2. Aims" alone is a level 2 heading, while "2. Discuss the aims." ends in a full stop and
// becomes a list item.
BriefTextLayout::Block BriefTextLayout::classifyChunk(qint64 id, const QString &chunk)
{
    const QStringList lines = chunk.split(u'\n');
    const QString trimmed = text::trimmed(chunk);
    if (lines.size() == 1) {
        if (const auto heading = markdownHeading(trimmed))
            return {id, Block::Heading{heading->level}, heading->title};
    }
    if (std::all_of(lines.begin(), lines.end(),
                    [](const QString &line) { return text::trimmedWithinLine(line).startsWith(u'|'); }))
        return {id, Block::Table{tableRows(lines)}, {}};
    if (lines.size() == 1) {
        if (const auto level = headingLevel(trimmed))
            return {id, Block::Heading{*level}, trimmed};
    }
    std::vector<ListItem> items;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = listItemPattern().match(line);
        // A list needs every line to be an item. One line without a marker turns the whole chunk
        // into a paragraph.
        if (!match.hasMatch()) {
            items.clear();
            break;
        }
        // Two leading characters make one level, rounded down: three spaces give level 1 and four
        // give level 2.
        items.push_back({match.capturedLength(1) / 2, bulletMarker(match.captured(2)),
                         text::trimmedWithinLine(match.captured(3)).toString()});
    }
    if (!items.empty())
        return {id, Block::List{std::move(items)}, {}};
    return {id, Block::Paragraph{}, trimmed};
}

// Takes one to six hashes, a space and a title: "## Aims" gives level 2 and "Aims". "#Aims" and
// seven hashes give none. Leading spaces are not skipped, so the caller trims the line first.
std::optional<BriefTextLayout::MarkdownHeading> BriefTextLayout::markdownHeading(const QString &line)
{
    qsizetype hashes = 0;
    while (hashes < line.size() && line.at(hashes) == u'#')
        ++hashes;
    if (hashes == 0 || hashes > 6)
        return std::nullopt;
    const QStringView rest = QStringView(line).mid(hashes);
    if (rest.isEmpty() || rest.front() != u' ')
        return std::nullopt;
    const QString title = text::trimmedWithinLine(rest).toString();
    if (title.isEmpty())
        return std::nullopt;
    return MarkdownHeading{hashes, title};
}

std::optional<qint64> BriefTextLayout::headingLevel(const QString &line)
{
    // Longer lines are taken as prose. Requiring one word also rules out an empty line, which the
    // later calls to `front` rely on.
    const qsizetype words = wordCount(line);
    const qsizetype length = text::graphemeCount(line);
    if (words < 1 || words > 14 || length > 110)
        return std::nullopt;
    // Tested before the closing punctuation, so "Chapter 2: Methods." still gets level 1.
    if (chapterHeadingPattern().match(line).hasMatch())
        return 1;
    qsizetype letters = 0;
    bool anyLower = false;
    for (QChar c : line) {
        if (c.isLetter()) {
            ++letters;
            anyLower = anyLower || c.isLower();
        }
    }
    // A line in capitals needs three letters, so "A 1" does not count. It too may end in
    // punctuation, as in "MARKING CRITERIA:".
    if (letters >= 3 && !anyLower && words <= 10)
        return 1;
    // From here on, closing punctuation marks a sentence or a lead-in rather than a heading.
    if (!line.isEmpty() && QStringView(u".?!;,:").contains(line.back()))
        return std::nullopt;
    const QRegularExpressionMatch numbered = numberedHeadingPattern().match(line);
    if (numbered.hasMatch()) {
        if (words > 12)
            return std::nullopt;
        const QString number = numbered.captured(1);
        // A plain number gives level 2, as in "2 Aims"; a dotted or lettered one gives level 3, as
        // in "2.1 Aims" or "3a Aims".
        return number.back().isLetter() || number.contains(u'.') ? 3 : 2;
    }
    // The weakest sign is tried last: a short line with a capital first letter, such as "Marking
    // criteria".
    if (words <= 8 && length <= 70 && line.front().isUpper() && !line.toLower().startsWith(u"note "))
        return 3;
    return std::nullopt;
}

std::optional<QStringList> BriefTextLayout::tableCells(const QString &line)
{
    QString trimmed = text::trimmedWithinLine(line).toString();
    // An escaped pipe is swapped for a control character so that the split does not take it for a
    // cell border; it returns as a plain pipe below.
    trimmed.replace(QStringLiteral("\\|"), QStringLiteral("\u001f"));
    QStringList pieces = trimmed.split(u'|');
    // The outer pipes leave an empty piece at each end. At most one is dropped per side, so "| a |
    // | b |" keeps its empty middle cell and gives three cells.
    if (!pieces.isEmpty() && text::trimmedWithinLine(pieces.first()).isEmpty())
        pieces.removeFirst();
    if (!pieces.isEmpty() && text::trimmedWithinLine(pieces.last()).isEmpty())
        pieces.removeLast();
    QStringList cells;
    for (QString piece : std::as_const(pieces)) {
        piece.replace(u'\u001f', u'|');
        cells.append(text::trimmedWithinLine(piece).toString());
    }
    // A row with an empty cell does not count as a separator and stays in the table.
    const bool separator = !cells.isEmpty() && std::all_of(cells.begin(), cells.end(), [](const QString &cell) {
        return !cell.isEmpty() &&
            std::all_of(cell.begin(), cell.end(), [](QChar c) { return c == u'-' || c == u':' || c == u' '; });
    });
    if (separator)
        return std::nullopt;
    return cells;
}

std::vector<QStringList> BriefTextLayout::tableRows(const QStringList &lines)
{
    std::vector<QStringList> rows;
    for (const QString &line : lines) {
        if (auto cells = tableCells(line))
            rows.push_back(std::move(*cells));
    }
    return rows;
}

} // namespace scrivet
