/*
 * Counts the words of Markdown text by stripping marks and then counting runs of characters
 * between white space. wordCount first gathers paragraphs as views into the caller's text, then
 * may drop the closing one, and last sends each to tableWords or proseWords. Table cells also end
 * in proseWords, so both kinds follow the same rules for what a word is.
 */
#include "papercheck/core/PaperWords.h"

#include <QRegularExpression>
#include <vector>

namespace scrivet::PaperWords {

namespace {

bool isBlankLine(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.isSpace(); });
}

qsizetype countPieces(QStringView text)
{
    qsizetype count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

qsizetype proseWords(QString text)
{
    static const QRegularExpression references(QStringLiteral("\\[\\^[^\\]\\s]+\\]"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    // White space must follow the mark, so "# Aims" loses its "#" while "#tag" stays whole and
    // counts as one word.
    static const QRegularExpression marks(QStringLiteral("^\\s*(#{1,6}|>)\\s+"),
                                          QRegularExpression::MultilineOption |
                                              QRegularExpression::UseUnicodePropertiesOption);
    if (text.contains(QStringLiteral("[^")))
        text.remove(references);
    if (text.contains(u'#') || text.contains(u'>'))
        text.remove(marks);
    if (text.contains(u'[')) {
        text.remove(QStringLiteral("[figure omitted]"));
        text.remove(QStringLiteral("[equation omitted]"));
    }
    // Removing asterisks before counting keeps one that stands alone, as in "a * b", from counting
    // as a word.
    text.remove(u'*');
    text.replace(QStringLiteral("\\|"), QStringLiteral("|"));
    return countPieces(text);
}

// The cells of a table row: split at unescaped bars, one leading and one
// trailing bar dropped, an escaped bar read as a bar.
QStringList cells(QStringView row)
{
    QString line = row.trimmed().toString();
    if (line.startsWith(u'|'))
        line.remove(0, 1);
    // A closing "\|" is text of the last cell, so its bar must stay for the loop to read. "| a | b
    // |" gives the cells " a " and " b ".
    if (line.endsWith(u'|') && !line.endsWith(QStringLiteral("\\|")))
        line.chop(1);
    QStringList result;
    QString cell;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'\\' && i + 1 < line.size() && line[i + 1] == u'|') {
            cell.append(u'|');
            ++i;
        } else if (line[i] == u'|') {
            result.append(cell);
            cell.clear();
        } else {
            cell.append(line[i]);
        }
    }
    result.append(cell);
    return result;
}

qsizetype tableWords(QStringView paragraph)
{
    static const QRegularExpression separator(QStringLiteral("^\\s*:?-{3,}:?\\s*$"));
    qsizetype total = 0;
    for (const QStringView row : paragraph.split(u'\n')) {
        const QStringList rowCells = cells(row);
        // Every cell must be a rule of three or more hyphens for the row to be skipped; "| --- | x
        // |" counts 2 words. The list is never empty, because cells returns at least one cell.
        const bool isSeparator = std::all_of(rowCells.begin(), rowCells.end(),
                                             [](const QString &cell) { return separator.match(cell).hasMatch(); });
        if (isSeparator)
            continue;
        for (const QString &cell : rowCells)
            total += proseWords(cell);
    }
    return total;
}

// The colon tells a definition from a paragraph that merely opens with a reference: "[^3]: Source"
// is one, "[^3] shows" is not.
bool isNoteDefinition(QStringView paragraph)
{
    static const QRegularExpression definition(QStringLiteral("^\\[\\^[^\\]\\s]+\\]:"));
    return paragraph.startsWith(u"[^") && definition.match(paragraph.toString()).hasMatch();
}

} // namespace

qsizetype wordCount(const QString &text, bool dropWordCountLine)
{
    std::vector<QStringView> paragraphs;
    const QStringView all(text);
    const auto keep = [&](QStringView paragraph) {
        paragraph = paragraph.trimmed();
        if (!paragraph.isEmpty() && !isNoteDefinition(paragraph))
            paragraphs.push_back(paragraph);
    };
    qsizetype runStart = -1;
    qsizetype lineStart = 0;
    while (lineStart <= all.size()) {
        qsizetype lineEnd = all.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = all.size();
        // A blank line closes the run before it. With "\r\n" line ends the line left over is "\r",
        // which is white space, so those texts split as well.
        if (isBlankLine(all.sliced(lineStart, lineEnd - lineStart))) {
            if (runStart >= 0)
                keep(all.sliced(runStart, lineStart - runStart));
            runStart = -1;
        } else if (runStart < 0) {
            runStart = lineStart;
        }
        lineStart = lineEnd + 1;
    }
    // Text that does not end in a blank line leaves its last run open, and it is added here.
    if (runStart >= 0)
        keep(all.sliced(runStart));

    // Note definitions were left out above, so the closing line is found even when notes follow
    // it. The asterisks go first so that "**Word count:** 1,250" matches, and the whole paragraph
    // is dropped.
    if (dropWordCountLine && !paragraphs.empty()) {
        QString last = paragraphs.back().toString();
        last.remove(u'*');
        if (last.trimmed().startsWith(QStringLiteral("word count:"), Qt::CaseInsensitive))
            paragraphs.pop_back();
    }
    qsizetype total = 0;
    for (const QStringView paragraph : paragraphs) {
        const auto lines = paragraph.split(u'\n');
        const bool table =
            std::all_of(lines.begin(), lines.end(), [](QStringView line) { return line.trimmed().startsWith(u'|'); });
        total += table ? tableWords(paragraph) : proseWords(paragraph.toString());
    }
    return total;
}

} // namespace scrivet::PaperWords
