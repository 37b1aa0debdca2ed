/*
 * Asks the model to classify an ambiguous piece from the writer's answer to one question and reads
 * the mode from the tag in its reply. resolveMode sends the request and attaches parseMode to the
 * response, so a reply without the tag fails the returned future instead of throwing at the
 * caller.
 */
#include "discovery/DiscoveryPreludeService.h"

#include "core/Text.h"
#include "discovery/DiscoveryPreludeError.h"
#include "discovery/DiscoveryRequest_p.h"
#include "discovery/ResourceText_p.h"
#include "discovery/TagText.h"
#include "llm/LLMClient.h"
#include "llm/MappedFuture.h"

namespace scrivet {

QFuture<Mode> DiscoveryPreludeService::resolveMode(WritingType type, const QString &answer)
{
    return mappedFuture(m_llmClient.sendMessage(buildRequest(type, answer)), &m_llmClient,
                        [](const AnthropicResponse &response) { return parseMode(detail::joinedBlockText(response)); });
}

AnthropicRequest DiscoveryPreludeService::buildRequest(WritingType type, const QString &answer)
{
    return AnthropicRequest(model, maxTokens,
                            std::vector{AnthropicContentBlock::textBlock(preludePrompt(), detail::ephemeral())},
                            {AnthropicMessage::userText(userMessage(type, answer))});
}

QString DiscoveryPreludeService::userMessage(WritingType type, const QString &answer)
{
    const QString quotes = QStringLiteral("\"\"\"");
    const QStringList lines{
        QStringLiteral("Writing type: ") + rawValue(type),
        QStringLiteral("Writer's answer to \"%1\":").arg(preludeQuestion(type)),
        quotes,
        text::trimmed(answer),
        quotes,
        QString(),
        QStringLiteral("Classify the mode."),
    };
    return lines.join(u'\n');
}

// Only a missing tag is an error. A tag with an unknown word, or with a known mode other than
// analytical and transactional, gives narrative: "ambiguous" inside the tag does not come back as
// ambiguous.
Mode DiscoveryPreludeService::parseMode(QStringView reply)
{
    const QString trimmed = text::trimmed(reply);
    const std::optional<QString> content = extractTagContent(trimmed, u"mode");
    // DiscoveryPreludeError::detail() strips this exact prefix to get the bare reply.
    if (!content)
        throw DiscoveryPreludeError::parseFailed(QStringLiteral("missing <mode> tag in: ") + trimmed);
    const std::optional<Mode> mode = enumFromRaw<Mode>(text::trimmed(*content));
    if (mode == Mode::analytical || mode == Mode::transactional)
        return *mode;
    return Mode::narrative;
}

QString DiscoveryPreludeService::preludeQuestion(WritingType type)
{
    if (type == WritingType::speech)
        return QStringLiteral("A speech \u2014 what's the occasion, and what do you want the room to walk away with?");
    return QStringLiteral("Tell me a bit about it.");
}

const QString &DiscoveryPreludeService::preludePrompt()
{
    static const QString prompt = detail::resourceText(QStringLiteral(":/prompts/discovery-prelude.txt"));
    return prompt;
}

} // namespace scrivet
