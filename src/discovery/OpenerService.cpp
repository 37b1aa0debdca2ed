/*
 * Turns the writer's input into the door's request and the streamed reply into opener partials.
 * streamOpener runs the whole path: userMessage lays out the input, buildRequest puts it beside
 * the door prompt, and parseOpenerStream wraps the client's events in a parser, which calls back
 * into parseModifiers. The client is held by reference and must outlive the service.
 */
#include "discovery/OpenerService.h"

#include "discovery/GrowingElement_p.h"
#include "discovery/OpenerStreamParser.h"
#include "discovery/ResourceText_p.h"
#include "llm/LLMClient.h"

namespace scrivet {

std::unique_ptr<PartialStream<OpenerPartial>> OpenerService::streamOpener(const OpenerInput &input)
{
    return parseOpenerStream(m_llmClient.streamMessage(buildRequest(input)));
}

AnthropicRequest OpenerService::buildRequest(const OpenerInput &input)
{
    // The prompt sits alone in the cached system block and everything that varies goes into the
    // user message, so the block stays identical from call to call.
    AnthropicRequest request(
        model, maxTokens,
        std::vector{AnthropicContentBlock::textBlock(
            doorPrompt(), AnthropicContentBlock::CacheControl{QStringLiteral("ephemeral"), std::nullopt})},
        {AnthropicMessage::userText(userMessage(input))});
    request.stream = true;
    return request;
}

QString OpenerService::userMessage(const OpenerInput &input)
{
    if (const auto *typed = std::get_if<OpenerInput::Typed>(&input.value)) {
        return QStringList{
            QStringLiteral("Input mode: typed-input"),
            QStringLiteral("Form: (writer did not declare a form via chip; classify from the text below, output "
                           "`unknown` if not clear)"),
            QStringLiteral("Typed text:"),
            QStringLiteral("\"\"\""),
            typed->text.trimmed(),
            QStringLiteral("\"\"\""),
            QString(),
            QStringLiteral(
                "Classify, then produce the topical-only opener (if no prompt anchor) or the prompt-detected "
                "opener (if a prompt anchor is present and verbatim)."),
        }
            .join(u'\n');
    }
    // Only ChipTap is left once Typed is ruled out; with a third alternative in the variant,
    // std::get would throw here.
    const auto &chip = std::get<OpenerInput::ChipTap>(input.value);
    return QStringList{
        QStringLiteral("Input mode: chip-tap"),
        QStringLiteral("Form (given, do not change): ") + rawValue(chip.form),
        QStringLiteral("Typed text: (none)"),
        QString(),
        QStringLiteral(
            "Produce the chip-tap-shape opener for this form. Classification block: copy the given form into "
            "<form>; leave <prompt_anchor> and <topical> empty."),
    }
        .join(u'\n');
}

std::unique_ptr<PartialStream<OpenerPartial>> OpenerService::parseOpenerStream(std::unique_ptr<LLMStream> events)
{
    return PartialStream<OpenerPartial>::parse(std::move(events), OpenerStreamParser());
}

std::set<Modifier> OpenerService::parseModifiers(QStringView value)
{
    std::set<Modifier> modifiers;
    for (QStringView piece : value.trimmed().split(u',', Qt::SkipEmptyParts)) {
        // "a,,b" loses its empty piece in the split, but the blank piece of "a, ,b" gets this far
        // and is trimmed to nothing before the lookup. The set folds repeats into one.
        if (const std::optional<Modifier> modifier = enumFromRaw<Modifier>(piece.trimmed()))
            modifiers.insert(*modifier);
    }
    return modifiers;
}

bool OpenerService::isFirstSentenceComplete(QStringView text)
{
    // Each call starts a new scan, so the text has to be passed from its beginning.
    return detail::SentenceEndScan().feed(text);
}

const QString &OpenerService::doorPrompt()
{
    static const QString prompt = detail::resourceText(QStringLiteral(":/prompts/discovery-door.txt"));
    return prompt;
}

} // namespace scrivet
