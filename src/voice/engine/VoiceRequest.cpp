/*
 * Assembles the request used for voice calls and takes the answer text out of the response, so
 * that a refusal becomes an exception before a caller tries to parse it.
 */
#include "voice/engine/VoiceRequest.h"

#include "llm/LLMError.h"

namespace scrivet {

namespace {

const QString voiceModel = QStringLiteral("claude-opus-5");
const QString serverSideFallbackBeta = QStringLiteral("server-side-fallback-2026-07-01");
const QString modelDeclined = QStringLiteral("The model declined to read this piece.");

} // namespace

AnthropicRequest makeVoiceRequest(const QString &systemPrompt, const QString &userMessage, const JSONValue &schema,
                                  const QString &effort, qint64 maxTokens)
{
    // The cache mark sits on the system block alone, so the user message, which changes from piece
    // to piece, stays outside the cached prefix.
    const AnthropicContentBlock system = AnthropicContentBlock::textBlock(
        systemPrompt, AnthropicContentBlock::CacheControl{QStringLiteral("ephemeral"), std::nullopt});
    AnthropicRequest request(voiceModel, maxTokens, std::vector{system}, {AnthropicMessage::userText(userMessage)});
    request.stream = false;
    request.thinking = AnthropicRequest::Thinking{QStringLiteral("adaptive")};
    request.outputConfig = AnthropicRequest::OutputConfig{
        effort, AnthropicRequest::OutputConfig::Format{QStringLiteral("json_schema"), schema}};
    request.fallbacks = QStringLiteral("default");
    request.betas = QStringList{serverSideFallbackBeta};
    return request;
}

QString voiceAnswerText(const AnthropicResponse &response)
{
    // A refusal arrives as an ordinary response with its own stop reason. Tested first, or its
    // text would pass for an answer.
    if (response.stopReason == QStringLiteral("refusal"))
        throw LLMError::badRequest(modelDeclined);
    return response.text();
}

} // namespace scrivet
