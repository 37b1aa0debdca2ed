/*
 * Builds the JSON body of a request and reads such a body back. toJson() works from the top down,
 * asking messages, content blocks and the output configuration for their own parts, and encoded()
 * turns the result into bytes. Optional members of the body that are unset leave no key behind,
 * and fromJson() reads a missing one as unset. Betas and the timeout stay out of the body, so a
 * request that has either doesn't equal its own round trip.
 */
#include "llm/AnthropicRequest.h"

#include "core/JsonRead.h"

namespace scrivet {

namespace {

// With neither effort nor format set this returns an empty object, which toJson() still writes
// under output_config.
Json outputConfigJson(const AnthropicRequest::OutputConfig &config)
{
    Json object = Json::object();
    object.insertIfPresent(QStringLiteral("effort"), config.effort);
    if (config.format) {
        Json format = Json::object();
        format.insert(QStringLiteral("type"), config.format->type);
        format.insert(QStringLiteral("schema"), config.format->schema.toJson());
        object.insert(QStringLiteral("format"), std::move(format));
    }
    return object;
}

AnthropicRequest::OutputConfig outputConfigFromJson(const QJsonValue &value)
{
    const QJsonObject object = json::asObject(value);
    AnthropicRequest::OutputConfig config;
    config.effort = json::optionalString(object, QStringLiteral("effort"));
    config.format = json::maybe<AnthropicRequest::OutputConfig::Format>(
        object, QStringLiteral("format"), [](const QJsonValue &formatValue) {
            const QJsonObject format = json::asObject(formatValue);
            // A missing schema isn't refused the way a missing type is: value() then gives an
            // undefined QJsonValue, which goes on to the conversion.
            return AnthropicRequest::OutputConfig::Format{
                json::requireString(format, QStringLiteral("type")),
                JSONValue::fromQJsonValue(format.value(QStringLiteral("schema"))),
            };
        });
    return config;
}

} // namespace

AnthropicRequest::AnthropicRequest(QString model, qint64 maxTokens,
                                   std::optional<std::vector<AnthropicContentBlock>> system,
                                   std::vector<AnthropicMessage> messages)
    : m_model(std::move(model))
    , m_maxTokens(maxTokens)
    , m_system(std::move(system))
    , m_messages(std::move(messages))
{
}

Json AnthropicRequest::toJson() const
{
    Json object = Json::object();
    object.insert(QStringLiteral("model"), m_model);
    object.insert(QStringLiteral("max_tokens"), m_maxTokens);
    // An empty list differs from an unset one: it is written as an empty array, while unset leaves
    // the key out.
    if (m_system) {
        Json blocks = Json::array();
        for (const AnthropicContentBlock &block : *m_system)
            blocks.append(block.toJson());
        object.insert(QStringLiteral("system"), std::move(blocks));
    }
    Json messages = Json::array();
    // An empty message list still writes the key, as fromJson() requires it.
    for (const AnthropicMessage &message : m_messages)
        messages.append(message.toJson());
    object.insert(QStringLiteral("messages"), std::move(messages));
    // Written even when false; fromJson() requires the key.
    object.insert(QStringLiteral("stream"), stream);
    if (thinking) {
        Json thinkingObject = Json::object();
        thinkingObject.insert(QStringLiteral("type"), thinking->type);
        object.insert(QStringLiteral("thinking"), std::move(thinkingObject));
    }
    if (outputConfig)
        object.insert(QStringLiteral("output_config"), outputConfigJson(*outputConfig));
    object.insertIfPresent(QStringLiteral("fallbacks"), fallbacks);
    return object;
}

QByteArray AnthropicRequest::encoded() const
{
    return writeJson(toJson());
}

AnthropicRequest AnthropicRequest::fromJson(const QJsonValue &value)
{
    const QJsonObject object = json::asObject(value);
    // The constructor takes the four members that have no setter; the public ones are filled in
    // afterwards.
    AnthropicRequest request(
        json::requireString(object, QStringLiteral("model")),
        json::requireInteger(object, QStringLiteral("max_tokens")),
        json::maybe<std::vector<AnthropicContentBlock>>(object, QStringLiteral("system"),
                                                        [](const QJsonValue &blocks) {
                                                            return json::arrayOf<AnthropicContentBlock>(
                                                                blocks, &AnthropicContentBlock::fromJson);
                                                        }),
        json::arrayOf<AnthropicMessage>(json::required(object, QStringLiteral("messages")),
                                        &AnthropicMessage::fromJson));
    request.stream = json::requireBool(object, QStringLiteral("stream"));
    // Only the type of the thinking object is kept; other keys in it are dropped.
    request.thinking = json::maybe<Thinking>(object, QStringLiteral("thinking"), [](const QJsonValue &thinkingValue) {
        return Thinking{json::requireString(json::asObject(thinkingValue), QStringLiteral("type"))};
    });
    request.outputConfig = json::maybe<OutputConfig>(object, QStringLiteral("output_config"), &outputConfigFromJson);
    request.fallbacks = json::optionalString(object, QStringLiteral("fallbacks"));
    return request;
}

} // namespace scrivet
