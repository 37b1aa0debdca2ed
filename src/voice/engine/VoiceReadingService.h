#pragma once

#include "voice/engine/VoicePieceReading.h"

namespace scrivet {

class LLMClient;

// Asks the model to read one piece of Voice Lab material on the ten axes,
// and to place the sentences the writer wrote in the sitting. Answers are
// checked against the writer's text before they are returned.
class VoiceReadingService final : public VoicePieceReading {
public:
    explicit VoiceReadingService(LLMClient &llmClient) : m_llmClient(&llmClient) { }

    QFuture<VoicePieceReadingResult> readPiece(const VoicePiece &piece) override;
    QFuture<std::vector<OwnSentencePlacement>> placeOwnSentences(const std::vector<OwnSentence> &items) override;

private:
    LLMClient *m_llmClient;
};

} // namespace scrivet
