#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// What a paragraph is for the composition room beyond the split itself
// (text::splitIntoParagraphs): the paragraph under a caret, runs of repeated
// paragraphs, the sentence that says what changed between two texts and the
// fingerprints that name a paragraph in the log without its words. Pure
// functions; none fails.
namespace scrivet::text {

// The half-open range [begin, end) of paragraph indices.
struct ParagraphRun {
    int begin = 0;
    int end = 0;
    friend bool operator==(const ParagraphRun &, const ParagraphRun &) = default;
};

// The paragraph (numbered as splitIntoParagraphs numbers them) that holds the
// caret `offset`, counted in user-perceived characters from the start of
// `text`. A caret on the blank lines after a paragraph belongs to it; a caret
// before the first paragraph, or in a text with none, to none.
std::optional<int> paragraphIndexAtOffset(qsizetype offset, QStringView text);
// The same walk with `offset` in UTF-16 code units, for the editor's caret.
std::optional<int> paragraphIndexAtUtf16Offset(qsizetype offset, QStringView text);

// The runs of adjacent paragraphs whose word sets (lower-cased runs of letters
// and digits) overlap by at least `threshold` (intersection over union; two
// paragraphs without words count as the same), ascending, never overlapping.
QList<ParagraphRun> nearDuplicateRuns(const QStringList &paragraphs, double threshold);

// "1 paragraph revised, 1 added." or "Only spacing changes.": what changed
// between two texts, paragraph by paragraph, spacing aside.
QString paragraphChangeSummary(const QString &earlier, const QString &later);

// The first 8 bytes of the SHA-256 of the text's UTF-8, as 16 lower-case hex digits.
QString paragraphFingerprint(QStringView text);
// "chars:words:fingerprint" for each text, joined with "|"; empty for no texts.
QString textFingerprints(const QStringList &texts);

// The runs of letters and digits of a text, in order.
QStringList alphanumericWords(QStringView text);
// The lower-cased alphanumeric words of more than two characters that are
// not among the common words, as a set.
QStringList significantWords(QStringView text);
// Shared significant words over the size of the smaller set; 0 when either
// text has none.
double wordOverlapScore(QStringView a, QStringView b);

} // namespace scrivet::text
