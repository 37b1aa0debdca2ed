#include "assembly/core/AssemblyReplyParser.h"

namespace scrivet {

std::vector<AssemblyReplyPartial> AssemblyReplyParser::take(const AnthropicStreamEvent &event)
{
    std::vector<AssemblyReplyPartial> out;
    if (m_finished)
        return out;
    if (const auto *delta = event.asTextDelta()) {
        out.push_back(AssemblyReplyPartial::textDelta(delta->text));
        if (m_scan.append(delta->text))
            check(out);
    } else if (event.asMessageStop()) {
        return finish();
    }
    return out;
}

void AssemblyReplyParser::check(std::vector<AssemblyReplyPartial> &out)
{
    if (const std::optional<QString> reply = m_scan.newReply())
        out.push_back(AssemblyReplyPartial::reply(*reply));
}

std::vector<AssemblyReplyPartial> AssemblyReplyParser::finish()
{
    std::vector<AssemblyReplyPartial> out;
    if (m_finished)
        return out;
    m_finished = true;
    check(out);
    if (!m_scan.hasReply()) {
        if (const std::optional<QString> whole = m_scan.wholeText())
            out.push_back(AssemblyReplyPartial::reply(*whole));
    }
    out.push_back(AssemblyReplyPartial::completed());
    return out;
}

} // namespace scrivet
