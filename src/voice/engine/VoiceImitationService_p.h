#pragma once

#include "llm/AnthropicRequest.h"
#include "llm/JSONValue.h"
#include "voice/engine/VoiceImitating.h"

#include <QString>

// The request and answer check of VoiceImitationService, for its tests.
namespace scrivet::detail::voiceImitation {

const JSONValue &imitationSchema();
const QString &imitationPrompt();
QString userMessage(const VoiceSittingContent::ParagraphSource &source, const QString &brief, qint64 length);
AnthropicRequest request(const VoiceSittingContent::ParagraphSource &source, const QString &brief, qint64 length);
// The paragraph without surrounding space and quotation marks. Throws
// LLMError `decodingFailed` when the answer is not the JSON or the
// paragraph is empty.
QString parseImitation(const QString &text);

} // namespace scrivet::detail::voiceImitation
