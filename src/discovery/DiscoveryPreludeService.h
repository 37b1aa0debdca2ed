#pragma once

#include "discovery/DiscoveryPreludeResolving.h"
#include "llm/AnthropicRequest.h"

#include <QStringView>

namespace scrivet {

class LLMClient;

// Resolves an ambiguous piece's mode with one whole (not streamed) model call.
// Keeps no state.
class DiscoveryPreludeService final : public DiscoveryPreludeResolving {
public:
    explicit DiscoveryPreludeService(LLMClient &llmClient) : m_llmClient(llmClient) { }

    QFuture<Mode> resolveMode(WritingType type, const QString &answer) override;

    static AnthropicRequest buildRequest(WritingType type, const QString &answer);
    // The writing type, the question the writer answered and the trimmed
    // answer between lines of three double quotes, then the instruction.
    static QString userMessage(WritingType type, const QString &answer);
    // The mode in the reply's first <mode> element: narrative, analytical or
    // transactional as written; any other value gives narrative. Throws
    // DiscoveryPreludeError::parseFailed when the element is missing.
    static Mode parseMode(QStringView reply);
    // The question the prelude asks the writer for this type of piece.
    static QString preludeQuestion(WritingType type);

    static const QString &preludePrompt();

    static inline const QString model = QStringLiteral("claude-opus-4-7");
    static constexpr qint64 maxTokens = 80;

private:
    LLMClient &m_llmClient;
};

} // namespace scrivet
