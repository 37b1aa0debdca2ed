#include "core/Text.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstring>

namespace scrivet::text {

QString trimmed(QStringView text)
{
    return text.trimmed().toString();
}

QStringView trimmedOfSpacesAndTabs(QStringView text)
{
    const auto isSpaceOrTab = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!text.isEmpty() && isSpaceOrTab(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isSpaceOrTab(text.back()))
        text.chop(1);
    return text;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

bool isSpaceWithinLine(QChar c)
{
    return c.isSpace() && !isLineBreak(c);
}

QStringView trimmedWithinLine(QStringView text)
{
    while (!text.isEmpty() && isSpaceWithinLine(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isSpaceWithinLine(text.back()))
        text.chop(1);
    return text;
}

bool isMissing(const std::optional<QString> &text)
{
    return !text || isBlank(*text);
}

bool isBlank(QStringView text)
{
    return text.trimmed().isEmpty();
}

namespace {

// Texts are compared a block at a time: blocks grow while they match, so a
// long equal stretch takes few large compares, and start small again after
// one that does not.
constexpr qsizetype compareBlock = 256;
constexpr qsizetype largestCompareBlock = 65536;

} // namespace

qsizetype commonPrefixLength(QStringView a, QStringView b)
{
    const qsizetype shorter = std::min(a.size(), b.size());
    if (a.data() == b.data())
        return shorter;
    qsizetype at = 0;
    qsizetype block = compareBlock;
    while (at + compareBlock <= shorter) {
        const qsizetype step = std::min(block, (shorter - at) / compareBlock * compareBlock);
        if (std::memcmp(a.data() + at, b.data() + at, size_t(step) * sizeof(QChar)) == 0) {
            at += step;
            block = std::min(block * 2, largestCompareBlock);
        } else if (step == compareBlock) {
            break;
        } else {
            block = compareBlock;
        }
    }
    while (at < shorter && a[at] == b[at])
        ++at;
    return at;
}

qsizetype commonSuffixLength(QStringView a, QStringView b, qsizetype skip)
{
    const qsizetype most = std::max<qsizetype>(0, std::min(a.size(), b.size()) - skip);
    if (a.data() + a.size() == b.data() + b.size())
        return most;
    qsizetype length = 0;
    qsizetype block = compareBlock;
    while (length + compareBlock <= most) {
        const qsizetype step = std::min(block, (most - length) / compareBlock * compareBlock);
        if (std::memcmp(a.data() + a.size() - length - step, b.data() + b.size() - length - step,
                        size_t(step) * sizeof(QChar)) == 0) {
            length += step;
            block = std::min(block * 2, largestCompareBlock);
        } else if (step == compareBlock) {
            break;
        } else {
            block = compareBlock;
        }
    }
    while (length < most && a[a.size() - length - 1] == b[b.size() - length - 1])
        ++length;
    return length;
}

ChangedStretch changedStretch(QStringView before, QStringView after)
{
    const qsizetype prefix = commonPrefixLength(before, after);
    const qsizetype suffix = commonSuffixLength(before, after, prefix);
    return {prefix, before.size() - prefix - suffix, after.size() - prefix - suffix};
}

qsizetype nextParagraphBreak(QStringView text, qsizetype from)
{
    for (qsizetype at = text.indexOf(u'\n', std::max<qsizetype>(from, 0)); at >= 0 && at + 1 < text.size();
         at = text.indexOf(u'\n', at + 1)) {
        if (text[at + 1] == u'\n')
            return at;
    }
    return -1;
}

QStringList splitIntoParagraphs(QStringView text)
{
    QStringList paragraphs;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = nextParagraphBreak(text, start);
        const QStringView kept = text.sliced(start, (end < 0 ? text.size() : end) - start).trimmed();
        if (!kept.isEmpty())
            paragraphs.append(kept.toString());
        if (end < 0)
            return paragraphs;
        start = end + 2;
    }
}

namespace {

// Whether the character starting at `at` separates words: its first scalar
// is white space. QChar::isSpace covers the White_Space property: the space
// separators, U+2028, U+2029, U+0009 to U+000D and U+0085.
bool separatesWords(QStringView text, qsizetype at)
{
    const QChar unit = text[at];
    if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::isSpace(QChar::surrogateToUcs4(unit, text[at + 1]));
    return unit.isSpace();
}

} // namespace

QStringList splitIntoWords(QStringView text)
{
    QStringList words;
    if (text.isEmpty())
        return words;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype wordStart = -1;
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (separatesWords(text, start)) {
            if (wordStart >= 0)
                words.append(text.sliced(wordStart, start - wordStart).toString());
            wordStart = -1;
        } else if (wordStart < 0) {
            wordStart = start;
        }
        start = end;
    }
    if (wordStart >= 0)
        words.append(text.sliced(wordStart).toString());
    return words;
}

namespace {

// Whether a UTF-16 unit forms a cluster of its own when its neighbours do
// too: below U+0300 all but a carriage return (which joins a line feed after
// it), and the dashes, quotation marks, bullets and ellipsis of U+2010 to
// U+2027.
bool standsAloneAsGrapheme(char16_t unit)
{
    return (unit < 0x300 && unit != u'\r') || (unit >= 0x2010 && unit <= 0x2027);
}

// Whether every unit stands alone; a block of units is checked at a time.
bool allStandAloneAsGraphemes(QStringView text)
{
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    constexpr qsizetype block = 64;
    qsizetype at = 0;
    for (; at + block <= size; at += block) {
        unsigned joining = 0;
        for (qsizetype k = 0; k < block; ++k)
            joining |= unsigned(!standsAloneAsGrapheme(units[at + k]));
        if (joining)
            return false;
    }
    for (; at < size; ++at) {
        if (!standsAloneAsGrapheme(units[at]))
            return false;
    }
    return true;
}

} // namespace

qsizetype graphemeCount(QStringView text)
{
    // Every unit a cluster of its own: most prose, counted by its length
    // without the boundary finder's pass over the whole text.
    if (allStandAloneAsGraphemes(text))
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString graphemePrefix(QStringView text, qsizetype count)
{
    if (count <= 0 || text.isEmpty())
        return {};
    // Whether a boundary falls before a unit depends on that unit and those
    // before it, so the finder reads a window a few units per character long
    // and widens it only for clusters longer than that: cutting the start of
    // a long text costs the cut, not the whole text.
    qsizetype window = count < text.size() / 8 ? count * 8 + 8 : text.size();
    for (;;) {
        const bool whole = window >= text.size();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), std::min(window, text.size()));
        qsizetype end = 0;
        qsizetype found = 0;
        while (found < count) {
            const qsizetype next = finder.toNextBoundary();
            // The window's own end is no boundary of the text.
            if (next == -1 || (!whole && next == window))
                break;
            end = next;
            ++found;
        }
        if (found == count || whole)
            return text.first(end).toString();
        window = window < text.size() / 2 ? window * 2 : text.size();
    }
}

QString truncated(QStringView text, qsizetype limit, QStringView ellipsis)
{
    QString kept = graphemePrefix(text, limit);
    if (kept.size() == text.size())
        return kept;
    return kept + ellipsis.toString();
}

quint64 fnv1a64(QByteArrayView bytes)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

QString fnv1a64Hex(QByteArrayView bytes)
{
    return QString::number(fnv1a64(bytes), 16);
}

} // namespace scrivet::text
