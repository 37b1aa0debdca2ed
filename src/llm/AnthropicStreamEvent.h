/*
 * Carries one step of a streamed reply as one of three kinds: a piece of text, a change to the
 * message, or its end. The static functions build an event of each kind. The as functions return a
 * pointer to the kind held and null for the others, so a reader can test them in turn.
 */
#pragma once

#include "llm/AnthropicResponse.h"

#include <QString>
#include <optional>
#include <variant>

namespace scrivet {

// One event of a streamed reply. The reply's text is the concatenation of the
// text deltas; a message delta may never come, and its values may be absent.
struct AnthropicStreamEvent {
    struct TextDelta {
        QString text;
        friend bool operator==(const TextDelta &, const TextDelta &) = default;
    };
    struct MessageDelta {
        std::optional<QString> stopReason;
        std::optional<qint64> outputTokens;
        friend bool operator==(const MessageDelta &, const MessageDelta &) = default;
    };
    struct MessageStop {
        std::optional<AnthropicResponse::Usage> usage;
        friend bool operator==(const MessageStop &, const MessageStop &) = default;
    };

    // A default-built event holds an empty TextDelta, the first alternative.
    std::variant<TextDelta, MessageDelta, MessageStop> value;

    static AnthropicStreamEvent textDelta(QString text) { return {TextDelta{std::move(text)}}; }
    static AnthropicStreamEvent messageDelta(std::optional<QString> stopReason, std::optional<qint64> outputTokens)
    {
        return {MessageDelta{std::move(stopReason), outputTokens}};
    }
    static AnthropicStreamEvent messageStop(std::optional<AnthropicResponse::Usage> usage = std::nullopt)
    {
        return {MessageStop{std::move(usage)}};
    }

    // The pointer leads into this event, so it is valid only while the event lives and keeps its
    // value.
    const TextDelta *asTextDelta() const { return std::get_if<TextDelta>(&value); }
    const MessageDelta *asMessageDelta() const { return std::get_if<MessageDelta>(&value); }
    const MessageStop *asMessageStop() const { return std::get_if<MessageStop>(&value); }

    friend bool operator==(const AnthropicStreamEvent &, const AnthropicStreamEvent &) = default;
};

} // namespace scrivet
