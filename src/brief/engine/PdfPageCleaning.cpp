// Cleaning the raw text of PDF pages: running lines, page numbers and dot
// leaders removed, lines reflowed into paragraphs.

#include "brief/engine/PDFReferenceImporter.h"
#include "core/Text.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace scrivet {

namespace {

qsizetype characters(QStringView text)
{
    return text::graphemeCount(text);
}

// Each group is optional, so the pattern also matches an empty string, and it knows lowercase
// letters only. isRomanNumeral adds the length check, and its callers here lowercase the text
// first.
const QRegularExpression &romanPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^m{0,3}(cm|cd|d?c{0,3})(xc|xl|l?x{0,3})(ix|iv|v?i{0,3})$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Matches four or more dots, each followed by at most one space, then an optional page number up
// to the line's end. "Verbs . . . . 12" matches; a sentence ending in a three-dot ellipsis does
// not.
const QRegularExpression &dotLeaderPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"((\.\s?){4,}\s*[0-9ivxlcdmIVXLCDM]*\s*$)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// A lowercase term of up to 41 characters, a full stop, a space and a capital, as in "active
// voice. The subject acts".
const QRegularExpression &glossaryEntryPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[a-z][a-z\- ]{0,40}\. [A-Z])"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

bool endsWithAny(QStringView text, QStringView characters)
{
    return !text.isEmpty() && characters.contains(text.back());
}

bool startsWithUppercase(QStringView text)
{
    return !text.isEmpty() && text.front().isUpper();
}

bool startsWithUppercaseOrNumber(QStringView text)
{
    return !text.isEmpty() && (text.front().isUpper() || text.front().isNumber());
}

} // namespace

bool PDFReferenceImporter::isBulletGlyph(QChar c)
{
    switch (c.unicode()) {
    case 0x2022:
    case 0x25E6:
    case 0x25AA:
    case 0x2023:
    case 0x25CF:
    case 0x25CB:
    case 0x25A0:
    case 0x25A1: return true;
    default: return false;
    }
}

// Blank lines stay in the list as empty strings because reflow reads them as paragraph breaks.
// CRLF must be replaced before the lone CR; otherwise each CRLF would become two breaks and add a
// false blank line.
QStringList PDFReferenceImporter::pageLines(const QString &pageText)
{
    QString text = pageText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        line = text::trimmedWithinLine(line).toString();
    return lines;
}

std::vector<qsizetype> PDFReferenceImporter::edgeLineIndices(const QStringList &lines)
{
    std::vector<qsizetype> nonEmpty;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).isEmpty())
            nonEmpty.push_back(i);
    }
    std::vector<qsizetype> edges;
    for (size_t i = 0; i < nonEmpty.size(); ++i) {
        // Takes the first two and last two non-empty lines: of five, positions 0, 1, 3 and 4; of
        // four or fewer, all. Adding 2 to i instead of subtracting it from the unsigned size
        // avoids wrapping below zero on short pages.
        if (i < 2 || i + 2 >= nonEmpty.size())
            edges.push_back(nonEmpty[i]);
    }
    return edges;
}

bool PDFReferenceImporter::isAllNumbers(QStringView text)
{
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isNumber(); });
}

bool PDFReferenceImporter::isRomanNumeral(const QString &text)
{
    const qsizetype length = characters(text);
    return length >= 1 && length <= 6 && romanPattern().match(text).hasMatch();
}

// Builds a key that stays equal while page numbers change: "Chapter 2 | 17" and "Chapter 2 | 18"
// both give "chapter##". Spaces and punctuation are dropped, and '#' can come only from a numeric
// or roman word, since other words add just letters and digits.
QString PDFReferenceImporter::runningLineKey(const QString &line)
{
    QString key;
    QString word;
    auto finishWord = [&] {
        if (word.isEmpty())
            return;
        if (isAllNumbers(word) || isRomanNumeral(word)) {
            key += u'#';
        } else {
            for (QChar c : std::as_const(word)) {
                if (c.isLetterOrNumber())
                    key += c;
            }
        }
        word.clear();
    };
    for (QChar c : line.toLower()) {
        if (c.isSpace() || c == u'|' || c == u'\u00b7' || c == u'\u2022')
            finishWord();
        else
            word += c;
    }
    finishWord();
    // A key without real words is returned empty, which sends the line to the page number test in
    // cleanPages. all_of is also true for an empty key.
    if (std::all_of(key.begin(), key.end(), [](QChar c) { return c == u'#'; }))
        return {};
    return key;
}

// Strips dashes, bars and spaces from both ends, so "- 12 -" and "| IV |" count as page numbers. A
// line made only of such characters does not.
bool PDFReferenceImporter::isPageNumberLine(const QString &line)
{
    QStringView rest = QStringView(line).trimmed();
    auto isEdge = [](QChar c) { return c == u'-' || c == u'\u2013' || c == u'\u2014' || c == u' ' || c == u'|'; };
    while (!rest.isEmpty() && isEdge(rest.front()))
        rest = rest.mid(1);
    while (!rest.isEmpty() && isEdge(rest.back()))
        rest.chop(1);
    if (rest.isEmpty())
        return false;
    return isAllNumbers(rest) || isRomanNumeral(rest.toString().toLower());
}

// The indices in `removed` refer to `lines`, not to the shortened result. Dot leader lines are
// dropped anywhere on the page, not just at its edges.
QStringList PDFReferenceImporter::keptLines(const QStringList &lines, const std::vector<qsizetype> &removed)
{
    QStringList kept;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (std::find(removed.begin(), removed.end(), i) != removed.end())
            continue;
        if (dotLeaderPattern().match(lines.at(i)).hasMatch())
            continue;
        kept.append(lines.at(i));
    }
    return kept;
}

// Works in two passes, because whether a line is a running head depends on later pages too. The
// first collects edge lines and their keys, the second removes and reflows. The result has one
// entry per raw page, even an empty one, so page positions are kept.
QStringList PDFReferenceImporter::cleanPages(const QStringList &rawPages, const WordList *words)
{
    std::vector<QStringList> lines;
    std::vector<std::vector<qsizetype>> edges;
    std::vector<std::vector<QString>> keys;
    // Holds sets of pages instead of counts, so a line at both the top and bottom of one page
    // counts once.
    QHash<QString, QSet<qsizetype>> pagesOfKey;
    for (qsizetype page = 0; page < rawPages.size(); ++page) {
        lines.push_back(pageLines(rawPages.at(page)));
        edges.push_back(edgeLineIndices(lines.back()));
        std::vector<QString> pageKeys;
        for (qsizetype index : edges.back()) {
            pageKeys.push_back(runningLineKey(lines.back().at(index)));
            if (!pageKeys.back().isEmpty())
                pagesOfKey[pageKeys.back()].insert(page);
        }
        keys.push_back(std::move(pageKeys));
    }
    QStringList cleaned;
    for (size_t page = 0; page < lines.size(); ++page) {
        std::vector<qsizetype> removed;
        for (size_t e = 0; e < edges[page].size(); ++e) {
            const QString &line = lines[page].at(edges[page][e]);
            const QString &key = keys[page][e];
            const bool pageNumber = key.isEmpty() && isPageNumberLine(line);
            // Three different pages must share the key. Known headings such as "Notes" stay even
            // when repeated, since page classification recognises pages by them.
            const bool running = !key.isEmpty() && pagesOfKey.value(key).size() >= 3 && !headingKind(line);
            if (pageNumber || running)
                removed.push_back(edges[page][e]);
        }
        cleaned.append(reflow(keptLines(lines[page], removed), words));
    }
    return cleaned;
}

QString PDFReferenceImporter::reflow(const QStringList &kept, const WordList *words)
{
    std::vector<qsizetype> lengths;
    for (const QString &line : kept) {
        if (!line.isEmpty())
            lengths.push_back(characters(line));
    }
    // The typical length is taken near the 90th percentile, because headings and the short last
    // lines of paragraphs would pull an average down. With 20 lines it is the second longest
    // (index 18), and never below 30; 60 stands only when no line has text.
    double typical = 60;
    if (!lengths.empty()) {
        std::sort(lengths.begin(), lengths.end());
        const size_t count = lengths.size();
        typical = double(std::max<qsizetype>(lengths[std::min(9 * count / 10, count - 1)], 30));
    }
    QStringList paragraphs;
    QString current;
    auto flush = [&] {
        const QString trimmed = text::trimmedWithinLine(current).toString();
        if (!trimmed.isEmpty())
            paragraphs.append(trimmed);
        current.clear();
    };
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QString &line = kept.at(i);
        if (line.isEmpty()) {
            flush();
            continue;
        }
        // A bullet standing alone on its line ends the paragraph and is dropped; the item's text
        // then starts a new one.
        if (characters(line) <= 2 && std::all_of(line.begin(), line.end(), [](QChar c) {
                return isBulletGlyph(c) || text::isSpaceWithinLine(c);
            })) {
            flush();
            continue;
        }
        current = current.isEmpty() ? line : joinLines(current, line, words);
        std::optional<QString> next;
        // Looks past blank lines for the next line with text. A lone bullet is not skipped, so
        // endsParagraph sees it and closes the paragraph.
        for (qsizetype j = i + 1; j < kept.size(); ++j) {
            if (!kept.at(j).isEmpty()) {
                next = kept.at(j);
                break;
            }
        }
        if (endsParagraph(line, next, typical))
            flush();
    }
    flush();
    return paragraphs.join(QStringLiteral("\n\n"));
}

// Decides what goes between two lines of one paragraph: nothing after a long dash, a space after
// ordinary text, and after a single hyphen either the hyphen kept or the word mended.
QString PDFReferenceImporter::joinLines(const QString &paragraph, const QString &line, const WordList *words)
{
    if (paragraph.endsWith(u'\u2014') || paragraph.endsWith(u'\u2013'))
        return paragraph + line;
    // A double hyphen or one after a space is a dash, not a split word, so it stays and gets a
    // space.
    if (!paragraph.endsWith(u'-') || paragraph.endsWith(u"--") || paragraph.endsWith(u" -"))
        return paragraph + u' ' + line;
    const QString stem = paragraph.chopped(1);
    // A hyphen before a capital or number belongs to the word: "Anglo-" and "Saxon" give
    // "Anglo-Saxon".
    if (startsWithUppercaseOrNumber(line))
        return paragraph + line;
    if (stem.isEmpty() || !stem.back().isLetter())
        return paragraph + u' ' + line;
    qsizetype leftStart = stem.size();
    while (leftStart > 0 && stem.at(leftStart - 1).isLetter())
        --leftStart;
    qsizetype rightEnd = 0;
    while (rightEnd < line.size() && line.at(rightEnd).isLetter())
        ++rightEnd;
    const QString left = stem.mid(leftStart).toLower();
    const QString right = line.left(rightEnd).toLower();
    // The joined word is tried first, because the halves of a split word can be words themselves:
    // "car-" and "pet" give "carpet" if it is listed. "well-" and "known" keep the hyphen when
    // only the halves are listed. Both sides are lowercased to suit the list; without a list or a
    // match the hyphen goes.
    if (words && !left.isEmpty() && !right.isEmpty()) {
        if (words->contains(left + right))
            return stem + line;
        if (words->contains(left) && words->contains(right))
            return paragraph + line;
    }
    return stem + line;
}

// The tests run from certain signs to guesses by length. No next line, a line in capitals on
// either side or a following bullet ends the paragraph at once; only then do punctuation and line
// length decide.
bool PDFReferenceImporter::endsParagraph(const QString &line, const std::optional<QString> &next, double typicalLength)
{
    if (!next)
        return true;
    if (isMostlyUppercase(line) || isMostlyUppercase(*next))
        return true;
    if (!next->isEmpty() && isBulletGlyph(next->front()))
        return true;
    const double length = double(characters(line));
    // With a typical length of 80, a line closing with such punctuation ends the paragraph below
    // 64 characters, as a full-width line may just happen to end a sentence. A glossary entry
    // coming next ends it at any length.
    if (endsWithAny(line, u".!?:\"\u201d\u2019)")) {
        if (glossaryEntryPattern().match(*next).hasMatch())
            return true;
        return length < 0.8 * typicalLength;
    }
    // Without closing punctuation the limit is stricter, 48 of 80, and a comma, dash or open
    // bracket at the end means the text goes on.
    if (startsWithUppercase(*next) && !endsWithAny(line, u",;-\u2013\u2014("))
        return length < 0.6 * typicalLength;
    return false;
}

// Lines with under three letters or over twelve words never count. Digits and punctuation are
// ignored, so of ten letters nine must be capitals.
bool PDFReferenceImporter::isMostlyUppercase(const QString &line)
{
    qsizetype letters = 0;
    qsizetype upper = 0;
    for (QChar c : line) {
        if (c.isLetter()) {
            ++letters;
            if (c.isUpper())
                ++upper;
        }
    }
    if (letters < 3)
        return false;
    if (line.split(u' ', Qt::SkipEmptyParts).size() > 12)
        return false;
    return double(upper) >= 0.85 * double(letters);
}

} // namespace scrivet
