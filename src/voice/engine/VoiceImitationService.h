#pragma once

#include "voice/engine/VoiceImitating.h"

namespace scrivet {

class LLMClient;

// Asks the model to rewrite a plain paragraph from the rendered voice brief,
// at about the writer's length.
class VoiceImitationService final : public VoiceImitating {
public:
    explicit VoiceImitationService(LLMClient &llmClient) : m_llmClient(&llmClient) { }

    QFuture<QString> imitateParagraph(const VoiceSittingContent::ParagraphSource &source, const QString &brief,
                                      qint64 length) override;

private:
    LLMClient *m_llmClient;
};

} // namespace scrivet
