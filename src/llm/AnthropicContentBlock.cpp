/*
 * Converts a content block and its optional cache control to JSON and back, each level handling
 * its own object, so the block's two functions call the nested type's pair for cache_control.
 */
#include "llm/AnthropicContentBlock.h"

#include "core/JsonRead.h"

namespace scrivet {

Json AnthropicContentBlock::CacheControl::toJson() const
{
    Json object = Json::object();
    object.insert(QStringLiteral("type"), type);
    object.insertIfPresent(QStringLiteral("ttl"), ttl);
    return object;
}

AnthropicContentBlock::CacheControl AnthropicContentBlock::CacheControl::fromJson(const QJsonValue &value)
{
    const QJsonObject object = json::asObject(value);
    return {json::requireString(object, QStringLiteral("type")), json::optionalString(object, QStringLiteral("ttl"))};
}

Json AnthropicContentBlock::toJson() const
{
    Json object = Json::object();
    object.insert(QStringLiteral("type"), type);
    object.insert(QStringLiteral("text"), text);
    // Unset, the key is left out rather than written as null.
    if (cacheControl)
        object.insert(QStringLiteral("cache_control"), cacheControl->toJson());
    return object;
}

AnthropicContentBlock AnthropicContentBlock::fromJson(const QJsonValue &value)
{
    const QJsonObject object = json::asObject(value);
    // Only the type is required. The values fill the members by position, so their order must
    // follow the declarations.
    return {
        json::requireString(object, QStringLiteral("type")),
        json::optionalString(object, QStringLiteral("text")).value_or(QString()),
        json::maybe<CacheControl>(object, QStringLiteral("cache_control"), &CacheControl::fromJson),
    };
}

} // namespace scrivet
