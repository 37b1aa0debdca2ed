#pragma once

#include "composition/services/AmbientFeedbackGenerating.h"
#include "llm/AnthropicRequest.h"

namespace scrivet {

class LLMClient;

// Writes the mentor's one unasked-for note for a writer who seems stuck on a
// paragraph. Keeps no state.
class AmbientFeedbackService final : public AmbientFeedbackGenerating {
public:
    explicit AmbientFeedbackService(LLMClient &llmClient) : m_llmClient(llmClient) { }

    QFuture<QString> generateAmbientNote(const Request &request) override;

    static AnthropicRequest buildRequest(const Request &request);
    static QString userMessage(const Request &request);
    static const QString &systemPrompt();

    static inline const QString model = QStringLiteral("claude-opus-4-7");
    static constexpr qint64 maxTokens = 256;

private:
    LLMClient &m_llmClient;
};

} // namespace scrivet
