#include "discovery/ReplyScan_p.h"

#include <algorithm>

namespace scrivet::detail {

ReplyScan::ReplyScan() : m_reply(GrowingElement::tag(u"reply"))
{
}

bool ReplyScan::append(std::span<const AnthropicStreamEvent> events)
{
    const qsizetype from = m_text.size();
    qsizetype added = 0;
    for (const AnthropicStreamEvent &event : events) {
        if (const auto *delta = event.asTextDelta())
            added += delta->text.size();
    }
    if (added == 0)
        return false;
    // One growth for the whole delivery, then plain copies: small deltas
    // cost a copy each, not an append.
    m_text.resize(from + added);
    QChar *at = m_text.data() + from;
    for (const AnthropicStreamEvent &event : events) {
        if (const auto *delta = event.asTextDelta())
            at = std::copy(delta->text.cbegin(), delta->text.cend(), at);
    }
    if (!m_replyFound)
        keepReplyText();
    return QStringView(m_text).sliced(from).contains(u'>');
}

void ReplyScan::keepReplyText()
{
    m_reply.advance(m_text);
    const std::optional<qsizetype> contentStart = m_reply.contentStart();
    if (!contentStart)
        return;
    QStringView added = QStringView(m_text).sliced(std::max(*contentStart, m_keptTo));
    if (m_replyText.isEmpty()) {
        while (!added.isEmpty() && added.front().isSpace())
            added = added.sliced(1);
    }
    m_replyText.append(added);
    m_keptTo = m_text.size();
}

std::optional<QString> ReplyScan::newReply()
{
    if (m_replyFound || !m_reply.advance(m_text))
        return std::nullopt;
    m_replyFound = true;
    keepReplyText();
    // Cut at the closing tag; only trailing white space is left to trim, so
    // the text is not moved.
    const qsizetype keptFrom = m_keptTo - m_replyText.size();
    const qsizetype contentEnd = *m_reply.contentStart() + m_reply.content(m_text).size();
    m_replyText.truncate(std::max<qsizetype>(0, contentEnd - keptFrom));
    return std::exchange(m_replyText, QString()).trimmed();
}

std::optional<QString> ReplyScan::wholeText() const
{
    const QString whole = m_text.trimmed();
    if (whole.isEmpty())
        return std::nullopt;
    return whole;
}

} // namespace scrivet::detail
