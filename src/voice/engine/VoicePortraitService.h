#pragma once

#include "core/Clock.h"
#include "llm/AnthropicRequest.h"
#include "llm/JSONValue.h"
#include "voice/engine/VoicePortraitWriting.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace scrivet {

class LLMClient;

// Asks the model for the voice portrait and brief, then holds every
// quotation it attributes to the writer against the writer's own texts.
class VoicePortraitService final : public VoicePortraitWriting {
public:
    // `clock` dates the readings; it must outlive the service.
    VoicePortraitService(LLMClient &llmClient, const Clock &clock) : m_llmClient(&llmClient), m_clock(&clock) {}

    QFuture<VoicePortraitReading> writePortrait(const VoicePortraitMaterial &material) override;

    static const JSONValue &portraitSchema();
    static const QString &portraitPrompt();
    static QString userMessage(const VoicePortraitMaterial &material);
    static AnthropicRequest request(const VoicePortraitMaterial &material);
    // Fails with `decodingFailed` when the answer is not the portrait's JSON.
    static VoicePortraitReading parsePortrait(const QString &text, const VoicePortraitMaterial &material,
                                              const QDateTime &now);
    // The passage of the first own text that holds the quotation, as the
    // writer typed it.
    static std::optional<QString> anchorQuote(const QString &quote, const QStringList &ownTexts);

private:
    LLMClient *m_llmClient;
    const Clock *m_clock;
};

} // namespace scrivet
