/*
 * Finds the paragraph at a caret offset, compares paragraphs and texts by their sets of words, and
 * makes short fingerprints of texts. The word comparisons lower-case first and split at whatever
 * is not a letter or digit. Near-duplicate runs use all words, while significantWords and
 * wordOverlapScore drop short and common ones through significantSet.
 */
#include "composition/text/ParagraphText.h"

#include "composition/text/ParagraphChunks_p.h"
#include "core/CharacterRuns.h"
#include "core/Text.h"
#include "library/diff/ParagraphDiff.h"

#include <QCryptographicHash>
#include <QSet>

namespace scrivet::text {

namespace {

bool isLetterOrNumber(QChar c)
{
    return c.isLetterOrNumber();
}

// Keeps the last non-blank chunk that starts at or before the offset, so a caret in a break or a
// blank chunk belongs to the paragraph before it. In "ab\n\ncd" the chunks start at 0 and 4:
// offset 3 gives 0, offset 4 gives 1. The start is summed with `length` because the chunk's own
// position is in UTF-16 units, while the offset may count graphemes.
template <typename Length>
std::optional<int> indexAtOffset(qsizetype offset, QStringView text, Length length)
{
    std::optional<int> found;
    qsizetype start = 0;
    int counted = 0;
    detail::forEachParagraphChunk(text, [&](QStringView chunk, qsizetype) {
        if (start > offset)
            return false;
        if (!isBlank(chunk))
            found = counted++;
        start += length(chunk) + 2;
        return true;
    });
    return found;
}

QSet<QString> wordSet(const QString &paragraph)
{
    const QStringList words = alphanumericWords(paragraph.toLower());
    return QSet<QString>(words.cbegin(), words.cend());
}

// Words of one or two letters need no entry, as significantSet drops them by length.
const QSet<QString> &stopWords()
{
    static const QSet<QString> words = [] {
        const char *list[] = {"the",   "and",   "but",     "for",   "with",  "that",  "this",  "you",  "your",
                              "are",   "was",   "were",    "has",   "have",  "had",   "not",   "its",  "from",
                              "what",  "when",  "they",    "them",  "their", "about", "into",  "out",  "get",
                              "got",   "than",  "then",    "there", "here",  "would", "could", "been", "being",
                              "which", "while", "because", "just",  "very"};
        QSet<QString> set;
        for (const char *word : list)
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

QSet<QString> significantSet(QStringView text)
{
    QSet<QString> kept;
    for (const QString &word : alphanumericWords(text.toString().toLower())) {
        if (word.size() > 2 && !stopWords().contains(word))
            kept.insert(word);
    }
    return kept;
}

} // namespace

std::optional<int> paragraphIndexAtOffset(qsizetype offset, QStringView text)
{
    return indexAtOffset(offset, text, [](QStringView chunk) { return graphemeCount(chunk); });
}

std::optional<int> paragraphIndexAtUtf16Offset(qsizetype offset, QStringView text)
{
    return indexAtOffset(offset, text, [](QStringView chunk) { return chunk.size(); });
}

// Compares neighbours only, so a run is a chain: its first and last paragraphs need not resemble
// each other.
QList<ParagraphRun> nearDuplicateRuns(const QStringList &paragraphs, double threshold)
{
    QList<ParagraphRun> runs;
    if (paragraphs.size() < 2)
        return runs;
    QList<QSet<QString>> sets;
    sets.reserve(paragraphs.size());
    for (const QString &paragraph : paragraphs)
        sets.append(wordSet(paragraph));
    const auto near = [&](qsizetype i) {
        const QSet<QString> &a = sets.at(i);
        const QSet<QString> &b = sets.at(i + 1);
        // Two paragraphs without words count as alike; the division below would otherwise be zero
        // by zero.
        if (a.isEmpty() && b.isEmpty())
            return true;
        const QSet<QString> &small = a.size() <= b.size() ? a : b;
        const QSet<QString> &large = a.size() <= b.size() ? b : a;
        qsizetype shared = 0;
        for (const QString &word : small)
            shared += large.contains(word) ? 1 : 0;
        const qsizetype united = a.size() + b.size() - shared;
        // Shared words over all distinct words: sets of 8 and 10 sharing 6 give 6 / 12 = 0.5.
        return static_cast<double>(shared) / static_cast<double>(united) >= threshold;
    };
    const qsizetype count = paragraphs.size();
    qsizetype i = 0;
    while (i + 1 < count) {
        if (!near(i)) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j + 1 < count && near(j))
            ++j;
        // The second number is one past the last paragraph, so positions 3, 4 and 5 give {3, 6}.
        // The search resumes after the run, which keeps runs from overlapping.
        runs.append({int(i), int(j + 1)});
        i = j + 1;
    }
    return runs;
}

QString paragraphChangeSummary(const QString &earlier, const QString &later)
{
    const auto counts =
        ParagraphDiff::counts(ParagraphDiff::align(splitIntoParagraphs(earlier), splitIntoParagraphs(later)));
    const QString text = ParagraphDiff::summary(counts.revised, counts.added, counts.removed);
    return text.isEmpty() ? QStringLiteral("Only spacing changes.") : text + u'.';
}

QString paragraphFingerprint(QStringView text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    // Eight bytes of the digest make 16 hex digits. The text is hashed as it stands, so a change
    // in case or spacing changes the result.
    return QString::fromLatin1(digest.left(8).toHex());
}

QString textFingerprints(const QStringList &texts)
{
    QStringList entries;
    entries.reserve(texts.size());
    for (const QString &t : texts) {
        // Grapheme count, word count and hash, such as 12:3: followed by the hex digits. None of
        // the parts can contain ':' or '|', so the entries stay separable; their order follows the
        // list.
        entries.append(QStringLiteral("%1:%2:%3")
                           .arg(QString::number(graphemeCount(t)), QString::number(splitIntoWords(t).size()),
                                paragraphFingerprint(t)));
    }
    return entries.join(u'|');
}

QStringList alphanumericWords(QStringView text)
{
    return runs(text, isLetterOrNumber);
}

QStringList significantWords(QStringView text)
{
    const QSet<QString> set = significantSet(text);
    QStringList words(set.cbegin(), set.cend());
    // A QSet has no fixed order, so sorting makes the result repeatable.
    words.sort();
    return words;
}

double wordOverlapScore(QStringView a, QStringView b)
{
    const QSet<QString> left = significantSet(a);
    const QSet<QString> right = significantSet(b);
    if (left.isEmpty() || right.isEmpty())
        return 0.0;
    const QSet<QString> &small = left.size() <= right.size() ? left : right;
    const QSet<QString> &large = left.size() <= right.size() ? right : left;
    qsizetype shared = 0;
    for (const QString &word : small)
        shared += large.contains(word) ? 1 : 0;
    // Divides by the smaller set, so a short text whose words all occur in a long one scores 1.0;
    // 3 of 4 words found among 20 score 0.75. The early return for an empty set keeps the divisor
    // above zero.
    return static_cast<double>(shared) / static_cast<double>(small.size());
}

} // namespace scrivet::text
