#pragma once

#include "composition/services/CompositionConversing.h"
#include "llm/AnthropicRequest.h"
#include "llm/AnthropicResponse.h"

#include <QStringView>

namespace scrivet {

class LLMClient;
class LLMStream;
class Project;

// The mentor behind the composition room's margin conversation: one streamed
// turn per writer message, read into reply and revision events, and the
// one-line intent of a redraft. Keeps no state between calls.
class CompositionConversationService final : public CompositionConversing {
public:
    explicit CompositionConversationService(LLMClient &llmClient) : m_llmClient(llmClient) { }

    std::unique_ptr<PartialStream<CompositionReplyPartial>> streamReply(const Request &request) override;
    QFuture<std::optional<QString>> inferRedraftIntent(WritingType writingType, const QString &part,
                                                       const std::vector<Request::Turn> &turns) override;

    // The streamed request of one turn.
    static AnthropicRequest buildRequest(const Request &request);
    // 2000; with a requested range, 800 + 2 × its words, within 2000…8000.
    static qint64 maxTokens(const Request &request);
    struct UserMessage {
        // Stable while the draft is unchanged; cached.
        QString stable;
        // What changes with every message.
        QString changing;
    };
    static UserMessage userMessage(const Request &request);
    static const QString &systemPrompt(WritingType writingType);
    // Reads a streamed reply into its events; dropping the result stops the
    // source and its call.
    static std::unique_ptr<PartialStream<CompositionReplyPartial>> parseReplyStream(std::unique_ptr<LLMStream> events);

    // The academic context of a project; none unless it is an academic paper.
    // Reads records: main thread.
    static std::optional<Request::AcademicContext> academicContext(const Project &project);

    // Where a revision's opening tag says it goes: a valid `after` wins, then
    // `paragraphs`; none otherwise.
    static std::optional<RevisionScope> parseRevisionScope(QStringView openingTag);
    // The double-quoted value of the attribute `name` in an opening tag,
    // trimmed of spaces and tabs. The name counts only after white space, so
    // `after` is not found inside `hereafter="…"`.
    static std::optional<QString> attributeValue(QStringView openingTag, QStringView name);

    static AnthropicRequest buildIntentRequest(WritingType writingType, const QString &part,
                                               const std::vector<Request::Turn> &turns);
    static QString intentUserMessage(WritingType writingType, const QString &part,
                                     const std::vector<Request::Turn> &turns);
    // The intent an answer gives, or none when it is unusable.
    static std::optional<QString> parseIntent(const QString &answer);

    static inline const QString model = QStringLiteral("claude-opus-4-7");
    static constexpr qint64 intentMaxTokens = 120;
    static constexpr qsizetype conversationWindow = 16;

private:
    LLMClient &m_llmClient;
};

} // namespace scrivet
