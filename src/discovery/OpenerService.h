#pragma once

#include "discovery/OpenerGenerating.h"
#include "llm/AnthropicRequest.h"

#include <QStringView>

namespace scrivet {

class LLMClient;

// The door's one model call: classifies what the writer brings and streams a
// one-to-two-sentence opener. Keeps no state; every call is independent.
class OpenerService final : public OpenerGenerating {
public:
    using OpenerResponse = scrivet::OpenerResponse;

    explicit OpenerService(LLMClient &llmClient) : m_llmClient(llmClient) { }

    std::unique_ptr<PartialStream<OpenerPartial>> streamOpener(const OpenerInput &input) override;

    // The door prompt as system text and the user message below, streamed.
    // The Word-import classifier sends this too, with the opening of a draft
    // as typed input.
    static AnthropicRequest buildRequest(const OpenerInput &input);
    // The input laid out for the door prompt: the typed text, trimmed,
    // between lines of three double quotes, or the tapped form.
    static QString userMessage(const OpenerInput &input);
    // Parses a streamed door reply into its partials; dropping the result
    // stops the source and its call.
    static std::unique_ptr<PartialStream<OpenerPartial>> parseOpenerStream(std::unique_ptr<LLMStream> events);
    // The modifiers named in a comma-separated value; unknown and empty
    // pieces are dropped.
    static std::set<Modifier> parseModifiers(QStringView value);
    // Whether the text holds a complete first sentence.
    static bool isFirstSentenceComplete(QStringView text);

    static const QString &doorPrompt();

    static inline const QString model = QStringLiteral("claude-opus-4-7");
    static constexpr qint64 maxTokens = 400;

private:
    LLMClient &m_llmClient;
};

} // namespace scrivet
