#pragma once

#include "discovery/DiscoveryPartial.h"
#include "discovery/GrowingElement_p.h"
#include "llm/AnthropicStreamEvent.h"

#include <vector>

namespace scrivet {

// The parse of one streamed mentor reply, fed its events in order. It keeps
// where each element's search stopped, so every character of the reply is
// looked at a bounded number of times: the whole parse costs time linear in
// the reply's length however finely the reply was cut. The result equals a
// scan of the whole text received so far after every delta.
class DiscoveryTurnParser {
public:
    DiscoveryTurnParser();

    // The partials one event gives. A message stop ends the parse with the
    // completed turn; events after the end are ignored.
    std::vector<DiscoveryPartial> take(const AnthropicStreamEvent &event);
    // Ends the parse of a stream that ended without a message stop: the
    // completed turn, or nothing when the parse had already ended.
    std::vector<DiscoveryPartial> finish();
    bool isFinished() const { return m_finished; }
    const DiscoveryTurn &turn() const { return m_turn; }

private:
    void scan(std::vector<DiscoveryPartial> &out);

    QString m_buffer;
    DiscoveryTurn m_turn = DiscoveryTurn::empty();
    detail::GrowingElement m_followUp;
    detail::GrowingElement m_sufficiency;
    detail::GrowingElement m_beat;
    detail::GrowingElement m_objective;
    detail::GrowingElement m_elevated;
    bool m_followUpDone = false;
    bool m_sufficiencyDone = false;
    bool m_beatDone = false;
    bool m_objectiveDone = false;
    bool m_finished = false;
};

} // namespace scrivet
