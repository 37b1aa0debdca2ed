#pragma once

#include "discovery/DiscoveryStreaming.h"
#include "llm/AnthropicMessage.h"
#include "llm/AnthropicRequest.h"

#include <vector>

namespace scrivet {

class LLMClient;

// Streams the mentor's turns of the discovery interview through the shared
// client. Keeps no state: every call builds its request afresh.
class DiscoveryConversationService final : public DiscoveryStreaming {
public:
    explicit DiscoveryConversationService(LLMClient &llmClient) : m_llmClient(llmClient) { }

    // The partials of the mentor's reply as they arrive; a failure of the
    // call ends the stream with that error, unchanged. Dropping the stream
    // stops the call.
    std::unique_ptr<PartialStream<DiscoveryPartial>> streamMentorTurn(const Request &request) override;

    // The mentor-turn request: the chosen system prompt, the prior turns, the
    // hidden calibration message, "Acknowledged." and the closing instruction.
    static AnthropicRequest buildRequest(const Request &request);
    // The hidden calibration text: the piece's classification, the beat map,
    // the quality layer's routing and what the writer asked for, one element
    // per line.
    static QString calibrationMessage(const ProjectContext &context, const std::optional<QualitySignal> &qualitySignal,
                                      const std::optional<UserIntent> &userIntent);
    // One message per turn, in order: the mentor's as the assistant's, the
    // writer's as the user's, the text as it is.
    static std::vector<AnthropicMessage> priorTurnMessages(const std::vector<PriorTurn> &turns);

    static inline const QString model = QStringLiteral("claude-opus-4-7");
    static constexpr qint64 maxTokens = 1200;

private:
    LLMClient &m_llmClient;
};

} // namespace scrivet
