#pragma once

#include "composition/services/CompositionReplyPartial.h"
#include "discovery/GrowingElement_p.h"
#include "discovery/TaggedReplyReader_p.h"
#include "llm/AnthropicStreamEvent.h"

#include <QString>
#include <optional>
#include <vector>

namespace scrivet {

// Reads the mentor's streamed reply one delivery of events at a time: the
// delivery's text is passed on, the <reply> element once it is complete, and
// the first <revision> element (with its place) once it is complete and not
// empty. Each search resumes where the last one stopped, so a reply costs
// time linear in its length however finely it was cut. A message stop ends
// the parse with the final steps; events after the end are ignored.
class CompositionReplyParser final : public detail::TaggedReplyReader<CompositionReplyPartial> {
public:
    CompositionReplyParser();

    // The final steps of a reply that ended without a message stop, so was
    // cut: a spoken reply left open is sent as far as it came, without its
    // tags, and the cut is told (`revisionCutOff` inside a revision,
    // `replyCutOff` otherwise, when the reply was not complete). Nothing
    // when the parse had already ended.
    std::vector<CompositionReplyPartial> finish();

private:
    void check(std::vector<CompositionReplyPartial> &out) override;
    void complete(std::vector<CompositionReplyPartial> &out) override;
    // What arrived of a reply cut short, without tags: the open reply
    // element's text, or the text before any revision.
    QString cutReply() const;

    detail::GrowingElement m_revision;
    detail::GrowingSearch m_revisionStart;
    // Sent, or settled as never to be sent (its body was empty).
    bool m_revisionSettled = false;
    bool m_revisionSent = false;
};

} // namespace scrivet
