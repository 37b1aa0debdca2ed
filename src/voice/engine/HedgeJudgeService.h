#pragma once

#include "voice/engine/HedgeJudging.h"

namespace scrivet {

class LLMClient;

// Asks the model, hedged sentence by hedged sentence, whether the hedge is
// justified by real uncertainty; keeps the justified ones with a reason.
class HedgeJudgeService final : public HedgeJudging {
public:
    explicit HedgeJudgeService(LLMClient &llmClient) : m_llmClient(&llmClient) { }

    QFuture<std::vector<VoiceDecisions::JustifiedNote>> judgeHedges(const QStringList &sentences,
                                                                    const QString &draft) override;

private:
    LLMClient *m_llmClient;
};

} // namespace scrivet
