/*
 * Asks the model about a single highlighted passage and returns its findings. The writing type,
 * the passage and an optional note become one user message, and the complete reply goes through
 * the critique parser, so findings have the same form as that parser gives elsewhere. Nothing is
 * kept between calls.
 */
#include "composition/services/PassageFeedbackService.h"

#include "composition/services/ServicePrompts_p.h"
#include "critique/engine/CritiqueStreamParser.h"
#include "llm/LLMClient.h"
#include "llm/MappedFuture.h"

namespace scrivet {

QFuture<QList<ParsedFinding>> PassageFeedbackService::generatePassageFeedback(WritingType writingType,
                                                                              const QString &passage,
                                                                              const std::optional<QString> &note)
{
    // The parser sees the text only after the whole response has arrived; a reply without findings
    // is a normal result, not a failure.
    return mappedFuture(
        m_llmClient.sendMessage(makeRequest(writingType, passage, note)), &m_llmClient,
        [](const AnthropicResponse &response) { return CritiqueStreamParser::parseFindings(response.text()); });
}

AnthropicRequest PassageFeedbackService::makeRequest(WritingType writingType, const QString &passage,
                                                     const std::optional<QString> &note)
{
    return AnthropicRequest(model, maxTokens,
                            std::vector{AnthropicContentBlock::textBlock(systemPrompt(), detail::ephemeral())},
                            {AnthropicMessage::userText(userMessage(writingType, passage, note))});
}

QString PassageFeedbackService::userMessage(WritingType writingType, const QString &passage,
                                            const std::optional<QString> &note)
{
    QStringList lines{QStringLiteral("WRITING TYPE: ") + displayName(writingType), QString(),
                      QStringLiteral("PASSAGE:"), passage};
    // Only presence is tested, so the caller must pass an empty note as absent, or the heading
    // would stand with nothing under it.
    if (note)
        lines += {QString(), QStringLiteral("WRITER'S NOTE (their framing for this request):"), *note};
    return lines.join(u'\n');
}

const QString &PassageFeedbackService::systemPrompt()
{
    static const QString prompt = detail::servicePrompt(u"composition-passage-feedback");
    return prompt;
}

} // namespace scrivet
