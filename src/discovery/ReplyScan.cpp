#include "discovery/ReplyScan_p.h"

namespace scrivet::detail {

ReplyScan::ReplyScan() : m_reply(GrowingElement::tag(u"reply"))
{
}

bool ReplyScan::append(QStringView fragment)
{
    m_text += fragment;
    return fragment.contains(u'>');
}

std::optional<QString> ReplyScan::newReply()
{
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
