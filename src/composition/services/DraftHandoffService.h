#pragma once

#include "composition/services/DraftHandoffGenerating.h"
#include "llm/AnthropicRequest.h"

namespace scrivet {

class LLMClient;

// Writes the mentor's hand-off note for a draft it has just generated: the
// main move, one thing to weigh, and an honest read. Keeps no state.
class DraftHandoffService final : public DraftHandoffGenerating {
public:
    explicit DraftHandoffService(LLMClient &llmClient) : m_llmClient(llmClient) { }

    QFuture<std::optional<QString>> generateHandoff(const Request &request) override;

    static AnthropicRequest makeRequest(const Request &request);
    static QString userMessage(const Request &request);
    // The trimmed text of the first <handoff> element; the whole trimmed
    // reply when either tag is missing; none when that is empty.
    static std::optional<QString> parseHandoff(const QString &reply);
    static const QString &systemPrompt();

    static inline const QString model = QStringLiteral("claude-opus-4-7");
    static constexpr qint64 maxTokens = 600;

private:
    LLMClient &m_llmClient;
};

} // namespace scrivet
