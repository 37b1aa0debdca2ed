/*
 * Finds tagged elements and sentence ends in text that arrives in pieces, resuming where the last
 * call stopped. An element runs its literal searches one after another, and its stored offsets are
 * turned into views of the text on request. Callers must therefore pass the same text each time,
 * changed only by appending.
 */
#include "discovery/GrowingElement_p.h"

#include <algorithm>

namespace scrivet::detail {

std::optional<qsizetype> GrowingSearch::find(QStringView text)
{
    if (m_found)
        return m_found;
    const qsizetype at = text.indexOf(m_needle, m_from);
    if (at >= 0) {
        m_found = at;
        return m_found;
    }
    // An occurrence not yet complete can start no earlier than this.
    m_from = std::max(m_from, text.size() - m_needle.size() + 1);
    // With a needle of 4 and a text of 10 the next search starts at 7, since a match at 6 would
    // already be complete. The maximum keeps a short text from moving the start backwards.
    return std::nullopt;
}

GrowingElement::GrowingElement(const QStringList &marks, qsizetype from)
{
    m_searches.reserve(marks.size());
    for (const QString &mark : marks)
        m_searches.emplace_back(mark, m_searches.empty() ? from : 0);
}

GrowingElement GrowingElement::tag(QStringView name, qsizetype from)
{
    return GrowingElement({QStringLiteral("<%1>").arg(name), QStringLiteral("</%1>").arg(name)}, from);
}

bool GrowingElement::advance(QStringView text)
{
    while (m_next < m_searches.size()) {
        const std::optional<qsizetype> at = m_searches[m_next].find(text);
        if (!at)
            return false;
        m_starts.push_back(*at);
        ++m_next;
        // Later marks were created with start 0, so the real start is set here: "<a>" found at 2
        // makes "</a>" searched for from 5.
        if (m_next < m_searches.size())
            m_searches[m_next] = GrowingSearch(m_searches[m_next].needle(), *at + m_searches[m_next - 1].length());
    }
    return true;
}

// Needs at least two marks, all found. In "<a>hi</a>" the marks start at 0 and 5, so the content
// is the 2 units from 3.
QStringView GrowingElement::content(QStringView text) const
{
    const std::size_t last = m_searches.size() - 1;
    const qsizetype from = m_starts[last - 1] + m_searches[last - 1].length();
    return text.sliced(from, m_starts[last] - from);
}

QStringView GrowingElement::opening(QStringView text) const
{
    const std::size_t last = m_searches.size() - 1;
    const qsizetype to = m_starts[last - 1] + m_searches[last - 1].length();
    return text.sliced(m_starts.front(), to - m_starts.front());
}

bool SentenceEndScan::feed(QStringView piece)
{
    for (const QChar c : piece) {
        if (m_found)
            return true;
        if (c == u'.' || c == u'?' || c == u'!')
            m_afterTerminator = true;
        else if (m_afterTerminator && (c == u'"' || c == u'\'' || c == QChar(0x201D)))
            continue;
        else if (m_afterTerminator && c.isSpace())
            m_found = true;
        else
            m_afterTerminator = false;
    }
    // A terminator at the end of a piece counts only for now: "3." gives true, and a following
    // "14" clears it again.
    return m_found || m_afterTerminator;
}

} // namespace scrivet::detail
