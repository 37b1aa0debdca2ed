#pragma once

#include "assembly/core/AssemblyBuilding.h"
#include "llm/AnthropicRequest.h"

namespace scrivet {

class LLMClient;

// Builds a prompt's scaffold in one whole model call: four sections of a
// directive, a place to write and perhaps a fragment of the writer's words,
// read back from the answer's <block> tags. Keeps no state between calls.
class AssemblyBuilder final : public AssemblyBuilding {
public:
    explicit AssemblyBuilder(LLMClient &llmClient) : m_llmClient(llmClient) { }

    // Fails with the LLMError of the call, unchanged.
    QFuture<std::vector<GeneratedBlock>> buildScaffold(const Request &request) override;

    static AnthropicRequest makeRequest(const Request &request);
    static QString userMessage(const Request &request);
    // The blocks of `text` that can be trusted, in order: a prompt with text,
    // a fragment with text quoting one of `turns`, a place to write with a
    // hint. Parsing stops at a block that never closes. A body or attribute
    // longer than `longestBlockText` characters keeps that many and an
    // ellipsis.
    static std::vector<GeneratedBlock> parseBlocks(const QString &text, const std::vector<Request::Turn> &turns);
    static const QString &systemPrompt();

    static inline const QString model = QStringLiteral("claude-opus-4-7");
    static constexpr qint64 maxTokens = 1500;
    // The whole answer is asked to fit in `maxTokens`, a few thousand
    // characters for all its blocks; a block several times that long comes
    // only from a faulty answer. Cutting it keeps the scaffold, and with it
    // the texts a reshuffle carries into the new places to write.
    static constexpr qsizetype longestBlockText = 20000;

private:
    LLMClient &m_llmClient;
};

} // namespace scrivet
