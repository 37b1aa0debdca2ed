/*
 * Asks the model for one short note about a paragraph the writer is stuck on. The request's values
 * are laid out as labelled plain text and sent as a single user message under a cached system
 * prompt; the returned future yields the answer's text, trimmed.
 */
#include "composition/services/AmbientFeedbackService.h"

#include "composition/services/ServicePrompts_p.h"
#include "llm/LLMClient.h"
#include "llm/MappedFuture.h"

namespace scrivet {

QFuture<QString> AmbientFeedbackService::generateAmbientNote(const Request &request)
{
    return mappedFuture(m_llmClient.sendMessage(buildRequest(request)), &m_llmClient,
                        [](const AnthropicResponse &response) { return response.text().trimmed(); });
}

AnthropicRequest AmbientFeedbackService::buildRequest(const Request &request)
{
    return AnthropicRequest(model, maxTokens,
                            std::vector{AnthropicContentBlock::textBlock(systemPrompt(), detail::ephemeral())},
                            {AnthropicMessage::userText(userMessage(request))});
}

QString AmbientFeedbackService::userMessage(const Request &request)
{
    // A paragraph that is absent and one that is empty look the same to the model: its heading is
    // followed by a marker and not by a bare gap.
    const QString paragraph =
        request.paragraphText && !request.paragraphText->isEmpty() ? *request.paragraphText : QStringLiteral("(empty)");
    return QStringList{QStringLiteral("WRITING TYPE: ") + displayName(request.writingType),
                       QString(),
                       QStringLiteral("WHY I'M SPEAKING UP: ") + request.reason,
                       QString(),
                       QStringLiteral("THE PARAGRAPH THEY'RE WORKING ON (paragraph ") +
                           QString::number(request.paragraphIndex + 1) + QStringLiteral("):"),
                       paragraph,
                       QString(),
                       QStringLiteral("FULL DRAFT (for context):"),
                       request.draft}
        .join(u'\n');
}

const QString &AmbientFeedbackService::systemPrompt()
{
    // Loaded on the first call and shared by later ones, so the returned reference stays valid.
    static const QString prompt = detail::servicePrompt(u"composition-ambient-note");
    return prompt;
}

} // namespace scrivet
