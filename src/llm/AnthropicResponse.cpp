/*
 * Decodes a whole reply with its content blocks and usage counts, leaving an absent stop reason,
 * stop sequence or usage unset, and joins the reply's text.
 */
#include "llm/AnthropicResponse.h"

#include "core/JsonRead.h"

namespace scrivet {

AnthropicResponse::Usage AnthropicResponse::Usage::fromJson(const QJsonValue &value)
{
    const QJsonObject object = json::asObject(value);
    // An absent cache count stays unset, which is not the same as 0.
    return {
        json::requireInteger(object, QStringLiteral("input_tokens")),
        json::requireInteger(object, QStringLiteral("output_tokens")),
        json::optionalInteger(object, QStringLiteral("cache_creation_input_tokens")),
        json::optionalInteger(object, QStringLiteral("cache_read_input_tokens")),
    };
}

AnthropicResponse AnthropicResponse::fromJson(const QJsonValue &value)
{
    const QJsonObject object = json::asObject(value);
    // The first four are all strings filled by position, so a swap here or in the struct would
    // compile and mix them up.
    return {
        json::requireString(object, QStringLiteral("id")),
        json::requireString(object, QStringLiteral("type")),
        json::requireString(object, QStringLiteral("role")),
        json::requireString(object, QStringLiteral("model")),
        json::arrayOf<AnthropicContentBlock>(json::required(object, QStringLiteral("content")),
                                             &AnthropicContentBlock::fromJson),
        json::optionalString(object, QStringLiteral("stop_reason")),
        json::optionalString(object, QStringLiteral("stop_sequence")),
        json::maybe<Usage>(object, QStringLiteral("usage"), &Usage::fromJson),
    };
}

QString AnthropicResponse::text() const
{
    QString joined;
    for (const AnthropicContentBlock &block : content) {
        // Blocks of text "Hel", some other type and text "lo" give "Hello"; without a text block
        // the result is empty.
        if (block.type == u"text")
            joined += block.text;
    }
    return joined;
}

} // namespace scrivet
