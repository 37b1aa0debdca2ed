#pragma once

#include "discovery/PerTurnQualityEvaluating.h"
#include "llm/AnthropicRequest.h"

namespace scrivet {

class LLMClient;

// The hidden per-turn quality layer: one whole model call per writer turn
// under the prompt of the piece's mode and layer. Keeps no state.
class PerTurnQualityService final : public PerTurnQualityEvaluating {
public:
    explicit PerTurnQualityService(LLMClient &llmClient) : m_llmClient(llmClient) { }

    QFuture<QualitySignal> evaluateTurn(const ProjectContext &context, const QString &writerTurn,
                                        qint64 turnIndex) override;

    // Throws PerTurnQualityError::unsupportedMode for a mode without a
    // prompt. Writes a line to the discovery log when the oldest prior turns
    // were left out.
    static AnthropicRequest buildRequest(const ProjectContext &context, const QString &writerTurn, qint64 turnIndex);
    // The context block, one element per line, then the writer's turn. Text
    // is sent as written, except that a double quote inside an attribute
    // value is written "&quot;". When the message would pass the request
    // budget the oldest prior turns are left out.
    static QString contextMessage(const ProjectContext &context, const QString &writerTurn, qint64 turnIndex);

    static inline const QString model = QStringLiteral("claude-opus-4-7");
    static constexpr qint64 maxTokens = 1500;

private:
    LLMClient &m_llmClient;
};

} // namespace scrivet
