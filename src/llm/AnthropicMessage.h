/*
 * Holds one turn as a role and its ordered content blocks, and ties each role to the string it has
 * in JSON.
 */
#pragma once

#include "core/Json.h"
#include "core/RawEnum.h"
#include "llm/AnthropicContentBlock.h"

#include <QJsonValue>
#include <vector>

namespace scrivet {

// One turn of the conversation sent to the model.
struct AnthropicMessage {
    enum class Role { user, assistant };

    Role role = Role::user;
    std::vector<AnthropicContentBlock> content;

    static AnthropicMessage userText(QString text)
    {
        return {Role::user, {AnthropicContentBlock::textBlock(std::move(text))}};
    }

    friend bool operator==(const AnthropicMessage &, const AnthropicMessage &) = default;
    Json toJson() const;
    static AnthropicMessage fromJson(const QJsonValue &value);
};

template <>
struct RawEnum<AnthropicMessage::Role> {
    // rawValue() writes these strings and requireEnum() looks them up, so a role added to the enum
    // needs its case here too.
    static constexpr RawCase<AnthropicMessage::Role> cases[] = {
        {AnthropicMessage::Role::user, "user"},
        {AnthropicMessage::Role::assistant, "assistant"},
    };
};

} // namespace scrivet
