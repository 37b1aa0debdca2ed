/*
 * Asks the model for a short note about a finished draft and pulls that note out of the reply. The
 * request is rendered into one user message, with the harvest worded by the same renderer the
 * draft prompt uses, and the parser runs on the response once the call is done. No state is kept
 * between calls.
 */
#include "composition/services/DraftHandoffService.h"

#include "composition/services/DraftGenerator.h"
#include "composition/services/ServicePrompts_p.h"
#include "llm/LLMClient.h"
#include "llm/MappedFuture.h"

namespace scrivet {

QFuture<std::optional<QString>> DraftHandoffService::generateHandoff(const Request &request)
{
    return mappedFuture(m_llmClient.sendMessage(makeRequest(request)), &m_llmClient,
                        [](const AnthropicResponse &response) { return parseHandoff(response.text()); });
}

AnthropicRequest DraftHandoffService::makeRequest(const Request &request)
{
    return AnthropicRequest(model, maxTokens,
                            std::vector{AnthropicContentBlock::textBlock(systemPrompt(), detail::ephemeral())},
                            {AnthropicMessage::userText(userMessage(request))});
}

QString DraftHandoffService::userMessage(const Request &request)
{
    // Each later section brings its own leading blank line, so leaving out the profile or the
    // harvest leaves no gap.
    QStringList lines{QStringLiteral("Writing type: ") + displayName(request.writingType)};
    if (!request.writerProfile.isEmpty())
        lines += {QString(), QStringLiteral("Writer profile / seed:"), request.writerProfile};
    if (request.harvest)
        lines += {QString(), QStringLiteral("Discovery material the draft was built from:"),
                  DraftGenerator::renderHarvest(*request.harvest)};
    lines += {QString(), QStringLiteral("The draft you just generated:")};
    lines += detail::numberedParagraphs(request.draftParagraphs);
    return lines.join(u'\n');
}

std::optional<QString> DraftHandoffService::parseHandoff(const QString &reply)
{
    static const QString open = QStringLiteral("<handoff>");
    const qsizetype start = reply.indexOf(open);
    if (start >= 0) {
        // Searched from behind the opening tag, so a stray closing tag earlier in the reply can't
        // give a negative length.
        const qsizetype end = reply.indexOf(u"</handoff>", start + open.size());
        if (end >= 0) {
            const QString note =
                QStringView(reply).sliced(start + open.size(), end - start - open.size()).trimmed().toString();
            // An empty element means no note; it must not fall through, or the bare tags would be
            // returned as text.
            if (note.isEmpty())
                return std::nullopt;
            return note;
        }
    }
    const QString whole = reply.trimmed();
    if (whole.isEmpty())
        return std::nullopt;
    return whole;
}

const QString &DraftHandoffService::systemPrompt()
{
    static const QString prompt = detail::servicePrompt(u"composition-draft-handoff");
    return prompt;
}

} // namespace scrivet
