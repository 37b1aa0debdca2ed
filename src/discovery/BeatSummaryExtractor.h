#pragma once

#include "discovery/BeatSummaryExtracting.h"
#include "llm/AnthropicRequest.h"

namespace scrivet {

class LLMClient;

// The hidden harvest call: one whole model call that reads the whole
// interview under the prompt of the piece's mode and layer. Keeps no state.
class BeatSummaryExtractor final : public BeatSummaryExtracting {
public:
    explicit BeatSummaryExtractor(LLMClient &llmClient) : m_llmClient(llmClient) { }

    QFuture<DiscoveryHarvest> extractHarvest(const ProjectContext &context) override;

    // Throws BeatSummaryError::unsupportedMode for a mode without a prompt.
    // Writes a line to the discovery log when the oldest turns were left out.
    static AnthropicRequest buildRequest(const ProjectContext &context);
    // The context block (type, mode, objective, length class, addressee and
    // ruled-out directions) and the conversation, one element per line. Text
    // is sent as written, except that a double quote inside an attribute
    // value is written "&quot;". When the message would pass the request
    // budget the oldest turns are left out.
    static QString userMessage(const ProjectContext &context);

    static inline const QString model = QStringLiteral("claude-opus-4-7");
    static constexpr qint64 maxTokens = 2000;

private:
    LLMClient &m_llmClient;
};

} // namespace scrivet
