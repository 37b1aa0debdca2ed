#pragma once

#include "core/Clock.h"
#include "voice/engine/VoicePortraitWriting.h"

namespace scrivet {

class LLMClient;

// Asks the model for the voice portrait and brief, then holds every
// quotation it attributes to the writer against the writer's own texts.
class VoicePortraitService final : public VoicePortraitWriting {
public:
    // `clock` dates the readings; it must outlive the service.
    VoicePortraitService(LLMClient &llmClient, const Clock &clock) : m_llmClient(&llmClient), m_clock(&clock) { }

    QFuture<VoicePortraitReading> writePortrait(const VoicePortraitMaterial &material) override;

private:
    LLMClient *m_llmClient;
    const Clock *m_clock;
};

} // namespace scrivet
