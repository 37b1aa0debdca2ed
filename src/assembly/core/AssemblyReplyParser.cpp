#include "assembly/core/AssemblyReplyParser.h"

namespace scrivet {

AssemblyReplyParser::AssemblyReplyParser() : m_reply(detail::GrowingElement::tag(u"reply"))
{
}

std::vector<AssemblyReplyPartial> AssemblyReplyParser::take(const AnthropicStreamEvent &event)
{
    std::vector<AssemblyReplyPartial> out;
    if (m_finished)
        return out;
    if (const auto *delta = event.asTextDelta()) {
        m_text += delta->text;
        out.push_back(AssemblyReplyPartial::textDelta(delta->text));
        // The element ends with "</reply>": a fragment without a ">" cannot
        // complete it, and a later search still covers its text.
        if (delta->text.contains(u'>'))
            check(out);
    } else if (event.asMessageStop()) {
        return finish();
    }
    return out;
}

void AssemblyReplyParser::check(std::vector<AssemblyReplyPartial> &out)
{
    if (!m_replySent && m_reply.advance(m_text)) {
        m_replySent = true;
        out.push_back(AssemblyReplyPartial::reply(m_reply.content(m_text).trimmed().toString()));
    }
}

std::vector<AssemblyReplyPartial> AssemblyReplyParser::finish()
{
    std::vector<AssemblyReplyPartial> out;
    if (m_finished)
        return out;
    m_finished = true;
    check(out);
    if (!m_replySent) {
        const QString whole = m_text.trimmed();
        if (!whole.isEmpty())
            out.push_back(AssemblyReplyPartial::reply(whole));
    }
    out.push_back(AssemblyReplyPartial::completed());
    return out;
}

} // namespace scrivet
