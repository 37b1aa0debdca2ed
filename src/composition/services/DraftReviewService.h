#pragma once

#include "composition/services/CompositionReviewing.h"
#include "llm/AnthropicRequest.h"

namespace scrivet {

class LLMClient;
class LLMStream;

// The review pass's model call: the draft and the writer's notes in one
// streamed request, read into a list of paragraph changes. Keeps no state.
class DraftReviewService final : public CompositionReviewing {
public:
    explicit DraftReviewService(LLMClient &llmClient) : m_llmClient(llmClient) { }

    std::unique_ptr<PartialStream<ReviewPartial>> streamReview(const Request &request) override;

    // min(1500 + 600 per passage note + 3000 per whole-draft note, 12000).
    static qint64 maxTokens(const Request &request);
    static QString userMessage(const Request &request);
    static AnthropicRequest makeRequest(const Request &request);
    static const QString &systemPrompt();
    // Dropping the result stops the source and its call.
    static std::unique_ptr<PartialStream<ReviewPartial>> parseReviewStream(std::unique_ptr<LLMStream> events);

    static inline const QString model = QStringLiteral("claude-opus-4-7");

private:
    LLMClient &m_llmClient;
};

} // namespace scrivet
