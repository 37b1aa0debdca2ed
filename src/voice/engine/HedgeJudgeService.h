#pragma once

#include "llm/AnthropicRequest.h"
#include "llm/AnthropicResponse.h"
#include "voice/engine/HedgeJudging.h"

namespace scrivet {

class LLMClient;

// Asks the model, hedged sentence by hedged sentence, whether the hedge is
// justified by real uncertainty; keeps the justified ones with a reason.
class HedgeJudgeService final : public HedgeJudging {
public:
    explicit HedgeJudgeService(LLMClient &llmClient) : m_llmClient(&llmClient) {}

    QFuture<std::vector<VoiceDecisions::JustifiedNote>> judgeHedges(const QStringList &sentences,
                                                                  const QString &draft) override;

    static const QString &systemPrompt();
    static QString userMessage(const QStringList &sentences, const QString &draft);
    static AnthropicRequest request(const QStringList &sentences, const QString &draft);
    // The text blocks of a reply joined with nothing between them.
    static QString replyText(const AnthropicResponse &response);
    // Well-formed justified tags with a reason, numbered within the list, in
    // reply order; anything else is ignored.
    static std::vector<VoiceDecisions::JustifiedNote> parseVerdicts(const QString &reply, const QStringList &sentences);

private:
    LLMClient *m_llmClient;
};

} // namespace scrivet
