/*
 * Reads UTF-16 text by code point and by grapheme cluster, so that callers need not handle
 * surrogate pairs or combining marks themselves. The views returned here point into the caller's
 * text, which must outlive them.
 */
#include "voice/engine/TextScan.h"

#include <QTextBoundaryFinder>

namespace scrivet::textscan {

// Call only while hasNext() is true. A valid pair moves the index by two units, anything else by
// one, so a lone surrogate cannot swallow the character after it.
char32_t CodePoints::next()
{
    const QChar c = m_text.at(m_index++);
    if (c.isHighSurrogate() && m_index < m_text.size() && m_text.at(m_index).isLowSurrogate())
        return QChar::surrogateToUcs4(c, m_text.at(m_index++));
    if (c.isSurrogate())
        return U'\uFFFD';
    return c.unicode();
}

bool isSpaceOrTab(char32_t c)
{
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

// Testing single UTF-16 units is enough, because no Unicode space separator needs a surrogate
// pair.
QStringView trimmedSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin).unicode()))
        ++begin;
    while (end > begin && isSpaceOrTab(text.at(end - 1).unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

QList<QStringView> graphemeClusters(QStringView text)
{
    QList<QStringView> clusters;
    if (text.isEmpty())
        return clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        clusters.append(text.sliced(start, end - start));
        start = end;
    }
    return clusters;
}

bool startsWithUpperCase(QStringView cluster)
{
    if (cluster.isEmpty())
        return false;
    CodePoints it(cluster);
    return QChar::isUpper(it.next());
}

// Counting clusters lets "E" followed by a combining accent pass as one character.
bool isSingleUpperCaseCharacter(QStringView text)
{
    const QList<QStringView> clusters = graphemeClusters(text);
    return clusters.size() == 1 && startsWithUpperCase(clusters.front());
}

} // namespace scrivet::textscan
