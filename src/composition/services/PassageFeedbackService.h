/*
 * Declares a service that turns a highlighted passage and an optional note into a future list of
 * parsed findings, with the request, user message and system prompt exposed as static functions
 * that can be called without a client.
 */
#pragma once

#include "composition/services/PassageFeedbackGenerating.h"
#include "llm/AnthropicRequest.h"

namespace scrivet {

class LLMClient;

// A focused read of one passage the writer highlighted, answered as critique
// findings. Keeps no state.
class PassageFeedbackService final : public PassageFeedbackGenerating {
public:
    explicit PassageFeedbackService(LLMClient &llmClient) : m_llmClient(llmClient) { }

    QFuture<QList<ParsedFinding>> generatePassageFeedback(WritingType writingType, const QString &passage,
                                                          const std::optional<QString> &note) override;

    static AnthropicRequest makeRequest(WritingType writingType, const QString &passage,
                                        const std::optional<QString> &note);
    static QString userMessage(WritingType writingType, const QString &passage, const std::optional<QString> &note);
    static const QString &systemPrompt();

    static inline const QString model = QStringLiteral("claude-opus-4-7");
    static constexpr qint64 maxTokens = 1024;

private:
    // Held by reference and not owned: the client must outlive this service.
    LLMClient &m_llmClient;
};

} // namespace scrivet
