#pragma once

#include <QString>
#include <variant>

namespace scrivet {

// One event of the mentor's streamed answer about the scaffold, in the order
// they come: raw text as it arrives, the reply once complete, and
// `Completed` last on a stream that ends without error.
struct AssemblyReplyPartial {
    // One raw fragment, as the model sent it, tags included.
    struct TextDelta {
        QString text;
        friend bool operator==(const TextDelta &, const TextDelta &) = default;
    };
    // The mentor's whole reply, trimmed. At most once.
    struct Reply {
        QString text;
        friend bool operator==(const Reply &, const Reply &) = default;
    };
    struct Completed {
        friend bool operator==(const Completed &, const Completed &) = default;
    };

    std::variant<TextDelta, Reply, Completed> value;

    static AssemblyReplyPartial textDelta(QString text) { return {TextDelta{std::move(text)}}; }
    static AssemblyReplyPartial reply(QString text) { return {Reply{std::move(text)}}; }
    static AssemblyReplyPartial completed() { return {Completed{}}; }

    friend bool operator==(const AssemblyReplyPartial &, const AssemblyReplyPartial &) = default;
};

} // namespace scrivet
