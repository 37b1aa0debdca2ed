/*
 * Collects reply text and the stop reason from stream events, and hands out the parsed list and
 * the completion mark once, whichever of take() and finish() gets there first.
 */
#include "composition/services/ReviewStreamReader.h"

namespace scrivet {

std::vector<ReviewPartial> ReviewStreamReader::take(const AnthropicStreamEvent &event)
{
    if (m_finished)
        return {};
    if (const auto *delta = event.asTextDelta()) {
        m_text += delta->text;
        return {ReviewPartial::textDelta(delta->text)};
    }
    if (const auto *messageDelta = event.asMessageDelta()) {
        m_stopReason = messageDelta->stopReason;
        return {};
    }
    // Any other kind of event ends the reply.
    return finish();
}

std::vector<ReviewPartial> ReviewStreamReader::finish()
{
    if (m_finished)
        return {};
    m_finished = true;
    return {ReviewPartial::changeList(ReviewChangeList::parse(m_text, m_stopReason)), ReviewPartial::completed()};
}

} // namespace scrivet
