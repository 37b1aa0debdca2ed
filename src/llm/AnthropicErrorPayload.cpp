/*
 * Decodes the body of a failed call into its outer type and the error's own type and message.
 */
#include "llm/AnthropicErrorPayload.h"

#include "core/JsonRead.h"

namespace scrivet {

std::optional<AnthropicErrorPayload> AnthropicErrorPayload::decode(QByteArrayView body)
{
    return json::tryDecode<AnthropicErrorPayload>(body, [](const QJsonValue &value) {
        // Any missing key fails the decode as a whole, so callers never get a half-filled payload.
        const QJsonObject object = json::asObject(value);
        const QJsonObject error = json::asObject(json::required(object, QStringLiteral("error")));
        return AnthropicErrorPayload{
            json::requireString(object, QStringLiteral("type")),
            {json::requireString(error, QStringLiteral("type")), json::requireString(error, QStringLiteral("message"))},
        };
    });
}

} // namespace scrivet
