#pragma once

#include "assembly/core/AssemblyConversing.h"
#include "llm/AnthropicRequest.h"

namespace scrivet {

class LLMClient;
class LLMStream;

// The mentor behind the Assembly room's side conversation, answering as a
// working editor about the scaffold: one streamed turn per writer message,
// read into text and reply events. Keeps no state between calls.
class AssemblyConversationService final : public AssemblyConversing {
public:
    explicit AssemblyConversationService(LLMClient &llmClient) : m_llmClient(llmClient) { }

    std::unique_ptr<PartialStream<AssemblyReplyPartial>> streamReply(const Request &request) override;

    // The streamed request of one turn.
    static AnthropicRequest makeRequest(const Request &request);
    static QString userMessage(const Request &request);
    static const QString &systemPrompt();
    // Reads a streamed answer into its events; dropping the result stops the
    // source and its call.
    static std::unique_ptr<PartialStream<AssemblyReplyPartial>> parseReplyStream(std::unique_ptr<LLMStream> events);

    static inline const QString model = QStringLiteral("claude-opus-4-7");
    static constexpr qint64 maxTokens = 800;
    // The most recent turns the mentor is shown.
    static constexpr std::size_t conversationWindow = 16;
    // Graphemes of a block's content the mentor is shown.
    static constexpr qsizetype blockExcerptLength = 180;

private:
    LLMClient &m_llmClient;
};

} // namespace scrivet
