#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace scrivet::text {

// White space and line breaks removed from both ends.
QString trimmed(QStringView text);
// Only spaces and tabs removed from both ends.
QStringView trimmedOfSpacesAndTabs(QStringView text);
// A line feed, vertical tab, form feed, carriage return, next line (U+0085),
// or line or paragraph separator.
bool isLineBreak(QChar c);
// White space that is not a line break: a tab, or a space of any width.
bool isSpaceWithinLine(QChar c);
// White space other than line breaks removed from both ends.
QStringView trimmedWithinLine(QStringView text);
// Absent, or nothing left after trimming.
bool isMissing(const std::optional<QString> &text);
bool isBlank(QStringView text);
// The paragraphs of a text: cut at every blank line (two line feeds in a
// row), each piece trimmed of white space and line breaks, empty pieces
// dropped, order kept.
QStringList splitIntoParagraphs(QStringView text);
// Where the next blank line ("\n\n") starts at or after `from`, as
// text.indexOf(u"\n\n", from) answers; -1 for none. Searches for line feeds,
// which is several times faster on long text.
qsizetype nextParagraphBreak(QStringView text, qsizetype from);
// How many UTF-16 units two texts share at their start; at their end, not
// counting the first `skip` units of the shorter (so the two never overlap
// when `skip` is the common start). Compared a block at a time.
qsizetype commonPrefixLength(QStringView a, QStringView b);
qsizetype commonSuffixLength(QStringView a, QStringView b, qsizetype skip);
// Where `after` differs from `before`: from `at`, `removed` units of
// `before` stand as `added` units in `after`; the rest of both is the same.
struct ChangedStretch {
    qsizetype at = 0;
    qsizetype removed = 0;
    qsizetype added = 0;
};
ChangedStretch changedStretch(QStringView before, QStringView after);
// The counting words of a text, in order: the runs of characters between
// separators, empty runs dropped. A character (grapheme cluster) separates
// when its first scalar is white space or a line break (U+000A to U+000D,
// U+0085, U+2028, U+2029); a no-break space separates too. The length of the
// list is the text's word count.
QStringList splitIntoWords(QStringView text);

// "Characters" are grapheme clusters: a cut never splits one.
qsizetype graphemeCount(QStringView text);
QString graphemePrefix(QStringView text, qsizetype count);
// The first `limit` characters followed by `ellipsis` when the text is longer.
QString truncated(QStringView text, qsizetype limit, QStringView ellipsis = u"\u2026");

// 64-bit FNV-1a over bytes, written as lower-case hexadecimal without leading
// zeros ("" gives "cbf29ce484222325").
quint64 fnv1a64(QByteArrayView bytes);
QString fnv1a64Hex(QByteArrayView bytes);

} // namespace scrivet::text
