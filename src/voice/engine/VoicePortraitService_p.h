#pragma once

#include "llm/AnthropicRequest.h"
#include "llm/JSONValue.h"
#include "voice/engine/FoldedText.h"
#include "voice/engine/VoicePortraitWriting.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// The request and answer checks of VoicePortraitService, for its tests.
namespace scrivet::detail::voicePortrait {

const JSONValue &portraitSchema();
const QString &portraitPrompt();
QString userMessage(const VoicePortraitMaterial &material);
AnthropicRequest request(const VoicePortraitMaterial &material);
// Throws LLMError `decodingFailed` when the answer is not the portrait's
// JSON. The writer's texts are folded once for the whole answer.
VoicePortraitReading parsePortrait(const QString &text, const VoicePortraitMaterial &material, const QDateTime &now);
// The passage of the first own text that holds the quotation, as the
// writer typed it.
std::optional<QString> anchorQuote(const QString &quote, const std::vector<FoldedText> &ownTexts);

} // namespace scrivet::detail::voicePortrait
