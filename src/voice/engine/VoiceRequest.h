#pragma once

#include "llm/AnthropicRequest.h"
#include "llm/AnthropicResponse.h"
#include "llm/JSONValue.h"

#include <QString>

namespace scrivet {

// The request every voice model call shares: the voice model, adaptive
// thinking, JSON-schema output at `effort`, the server-side fallbacks and a
// cached system prompt. Callers set their own timeout afterwards.
AnthropicRequest makeVoiceRequest(const QString &systemPrompt, const QString &userMessage, const JSONValue &schema,
                                  const QString &effort, qint64 maxTokens);

// The text of a voice answer (`AnthropicResponse::text()`). Throws LLMError
// `badRequest` with "The model declined to read this piece." when the model
// refused.
QString voiceAnswerText(const AnthropicResponse &response);

} // namespace scrivet
