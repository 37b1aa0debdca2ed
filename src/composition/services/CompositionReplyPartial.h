#pragma once

#include "model/conversation/RevisionScope.h"

#include <QString>
#include <variant>

namespace scrivet {

// One event of the mentor's streamed reply, in the order they come: raw text
// as it arrives, the spoken reply once complete, the proposed revision (with
// its place just before it, when the tag named one), a cut-off notice, and
// `Completed` last on a stream that ends without error.
struct CompositionReplyPartial {
    // One raw fragment, as the model sent it.
    struct TextDelta {
        QString text;
        friend bool operator==(const TextDelta &, const TextDelta &) = default;
    };
    // The mentor's whole spoken reply, trimmed. At most once.
    struct Reply {
        QString text;
        friend bool operator==(const Reply &, const Reply &) = default;
    };
    // The whole proposed text for the draft, trimmed, never empty. At most once.
    struct Revision {
        QString text;
        friend bool operator==(const Revision &, const Revision &) = default;
    };
    // Where the revision goes; only immediately before `Revision`.
    struct Scope {
        RevisionScope scope;
        friend bool operator==(const Scope &, const Scope &) = default;
    };
    // The reply stopped at the token limit inside an unfinished revision.
    struct RevisionCutOff {
        friend bool operator==(const RevisionCutOff &, const RevisionCutOff &) = default;
    };
    // The reply ended without its stop event, outside a revision: what
    // arrived of the spoken reply is all there is.
    struct ReplyCutOff {
        friend bool operator==(const ReplyCutOff &, const ReplyCutOff &) = default;
    };
    struct Completed {
        friend bool operator==(const Completed &, const Completed &) = default;
    };

    std::variant<TextDelta, Reply, Revision, Scope, RevisionCutOff, ReplyCutOff, Completed> value;

    static CompositionReplyPartial textDelta(QString text) { return {TextDelta{std::move(text)}}; }
    static CompositionReplyPartial reply(QString text) { return {Reply{std::move(text)}}; }
    static CompositionReplyPartial revision(QString text) { return {Revision{std::move(text)}}; }
    static CompositionReplyPartial revisionScope(RevisionScope scope) { return {Scope{scope}}; }
    static CompositionReplyPartial revisionCutOff() { return {RevisionCutOff{}}; }
    static CompositionReplyPartial replyCutOff() { return {ReplyCutOff{}}; }
    static CompositionReplyPartial completed() { return {Completed{}}; }

    friend bool operator==(const CompositionReplyPartial &, const CompositionReplyPartial &) = default;
};

} // namespace scrivet
