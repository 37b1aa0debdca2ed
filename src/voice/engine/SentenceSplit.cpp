/*
 * Cuts text into sentences in three steps whose order matters. Qt's Unicode sentence boundaries
 * give raw tokens, a token is glued to the previous entry when that entry ends in an abbreviation
 * or initial, and the joined entries are then cut again where an exclamation mark, question mark
 * or ellipsis comes before a capital. Scanning works on views, which become strings when a piece
 * is stored.
 */
#include "voice/engine/SentenceSplit.h"

#include "voice/engine/TextScan.h"

#include <QSet>
#include <QTextBoundaryFinder>

namespace scrivet {

namespace {

const QSet<QString> &sentenceAbbreviations()
{
    // Entries are lower case and lack the closing full stop but keep inner ones, as in "e.g",
    // because endsWithAbbreviation drops one final dot and lower-cases the word before the lookup.
    static const QSet<QString> words{
        QStringLiteral("mr"),     QStringLiteral("mrs"),  QStringLiteral("ms"),  QStringLiteral("dr"),
        QStringLiteral("st"),     QStringLiteral("jr"),   QStringLiteral("sr"),  QStringLiteral("vs"),
        QStringLiteral("etc"),    QStringLiteral("e.g"),  QStringLiteral("i.e"), QStringLiteral("a.m"),
        QStringLiteral("p.m"),    QStringLiteral("prof"), QStringLiteral("no"),  QStringLiteral("fig"),
        QStringLiteral("approx"), QStringLiteral("mt"),   QStringLiteral("ft"),
    };
    return words;
}

bool isTerminator(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?' || c == u'\u2026';
}

bool isCloser(QStringView cluster)
{
    if (cluster.size() != 1)
        return false;
    const QChar c = cluster.front();
    return c == u'"' || c == u'\u201D' || c == u'\'' || c == u'\u2019' || c == u')' || c == u']';
}

bool isSingle(QStringView cluster, char16_t c)
{
    return cluster.size() == 1 && cluster.front() == QChar(c);
}

bool isInnerCandidate(const QList<QStringView> &clusters, qsizetype i)
{
    const QStringView c = clusters.at(i);
    if (isSingle(c, u'!') || isSingle(c, u'?') || isSingle(c, u'\u2026'))
        return true;
    // A lone full stop is no candidate, since the Unicode pass has already judged it. In a run of
    // four dots the third and fourth both qualify, but only the last can be followed by the space
    // a split needs.
    return isSingle(c, u'.') && i >= 2 && isSingle(clusters.at(i - 1), u'.') && isSingle(clusters.at(i - 2), u'.');
}

// The end index is exclusive. The clusters must be adjacent views into one buffer, because the
// piece is the pointer range from the start of the first to the end of the last.
QString joinedPiece(const QList<QStringView> &clusters, qsizetype from, qsizetype to)
{
    if (from >= to)
        return {};
    const QChar *begin = clusters.at(from).data();
    const QChar *end = clusters.at(to - 1).data() + clusters.at(to - 1).size();
    return textscan::trimmedSpaces(QStringView(begin, end)).toString();
}

} // namespace

SentenceSplit splitIntoSentences(QStringView text)
{
    const QStringView whole = text.trimmed();
    if (whole.isEmpty())
        return {};

    QStringList joined;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, whole.data(), whole.size());
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QStringView token = whole.sliced(start, end - start).trimmed();
        start = end;
        if (token.isEmpty())
            continue;
        // The test looks at the entry built so far, so chains work: "Prof.", "J." and "Smith
        // left." become one entry. Whatever white space stood between the tokens, a line break
        // included, becomes a single space.
        if (!joined.isEmpty() && endsWithAbbreviation(joined.last()))
            joined.last() += u' ' + token.toString();
        else
            joined.append(token.toString());
    }

    SentenceSplit split;
    for (const QString &entry : std::as_const(joined))
        split.sentences += splitInnerSentences(entry);
    split.lastIsUnfinished = !split.sentences.isEmpty() && !endsWithTerminator(split.sentences.last());
    return split;
}

bool endsWithAbbreviation(QStringView sentence)
{
    if (!sentence.endsWith(u'.'))
        return false;
    const QStringView rest = sentence.chopped(1);
    qsizetype end = rest.size();
    while (end > 0 && (rest.at(end - 1) == u' ' || rest.at(end - 1) == u'\n'))
        --end;
    // The word reaches back to a space or line break only, so "(Dr." yields "(Dr" and does not
    // match, while "met Dr." yields "Dr" and does.
    qsizetype begin = end;
    while (begin > 0 && rest.at(begin - 1) != u' ' && rest.at(begin - 1) != u'\n')
        --begin;
    const QStringView word = rest.sliced(begin, end - begin);
    if (textscan::isSingleUpperCaseCharacter(word))
        return true;
    return sentenceAbbreviations().contains(word.toString().toLower());
}

QStringList splitInnerSentences(QStringView sentence)
{
    const QList<QStringView> clusters = textscan::graphemeClusters(sentence);
    const qsizetype count = clusters.size();
    QStringList pieces;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < count) {
        if (isInnerCandidate(clusters, i)) {
            qsizetype d = i + 1;
            while (d < count && isCloser(clusters.at(d)))
                ++d;
            // In "Stop!) He ran." the bracket is stepped over, then the space and the "H" confirm
            // the split, giving "Stop!)" and "He ran.". In "What?! No" the question mark fails
            // here and the exclamation mark splits.
            if (d + 1 < count && isSingle(clusters.at(d), u' ') && textscan::startsWithUpperCase(clusters.at(d + 1))) {
                const QString piece = joinedPiece(clusters, start, d);
                if (!piece.isEmpty())
                    pieces.append(piece);
                start = d + 1;
                i = d + 1;
                continue;
            }
        }
        ++i;
    }
    const QString last = joinedPiece(clusters, start, count);
    if (!last.isEmpty())
        pieces.append(last);
    return pieces;
}

bool endsWithTerminator(QStringView text)
{
    QStringView rest = textscan::trimmedSpaces(text);
    // Closers are dropped only while they touch each other, so a space between the full stop and a
    // closing quote makes the result false.
    while (!rest.isEmpty() && isCloser(rest.last(1)))
        rest.chop(1);
    return !rest.isEmpty() && isTerminator(rest.back());
}

} // namespace scrivet
