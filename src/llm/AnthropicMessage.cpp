/*
 * Writes one conversation turn as a role and an array of content blocks, and reads it back,
 * leaving each block to AnthropicContentBlock.
 */
#include "llm/AnthropicMessage.h"

#include "core/JsonRead.h"

namespace scrivet {

Json AnthropicMessage::toJson() const
{
    Json blocks = Json::array();
    for (const AnthropicContentBlock &block : content)
        blocks.append(block.toJson());
    Json object = Json::object();
    object.insert(QStringLiteral("role"), rawValue(role));
    object.insert(QStringLiteral("content"), std::move(blocks));
    return object;
}

AnthropicMessage AnthropicMessage::fromJson(const QJsonValue &value)
{
    const QJsonObject object = json::asObject(value);
    // Both keys are required; the role must be one of the strings listed in RawEnum<Role>.
    return {
        json::requireEnum<Role>(object, QStringLiteral("role")),
        json::arrayOf<AnthropicContentBlock>(json::required(object, QStringLiteral("content")),
                                             &AnthropicContentBlock::fromJson),
    };
}

} // namespace scrivet
