/*
 * Collects streamed text and looks for the reply element in it. A reader appends a delivery first
 * and then asks for the reply, normally when append() returned true; at the end of the stream
 * wholeText() offers a substitute.
 */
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
    // Taken after the resize, which may move the buffer.
    QChar *at = m_text.data() + from;
    for (const AnthropicStreamEvent &event : events) {
        if (const auto *delta = event.asTextDelta())
            at = std::copy(delta->text.cbegin(), delta->text.cend(), at);
    }
    // Looks at the new text alone, since earlier text was judged by its own call.
    return QStringView(m_text).sliced(from).contains(u'>');
}

std::optional<QString> ReplyScan::newReply()
{
    // The flag is tested first, so the search is not run again once the reply has been handed out.
    if (m_replyFound || !m_reply.advance(m_text))
        return std::nullopt;
    m_replyFound = true;
    return m_reply.content(m_text).trimmed().toString();
}

std::optional<QString> ReplyScan::wholeText() const
{
    const QString whole = m_text.trimmed();
    if (whole.isEmpty())
        return std::nullopt;
    return whole;
}

} // namespace scrivet::detail
