/*
 * Asks the model for one mentor turn about the scaffold and hands back its answer as a stream of
 * parsed events. `streamReply` renders the request with `makeRequest` and `userMessage`, opens the
 * stream and passes it to `parseReplyStream`, which gives it a fresh `AssemblyReplyParser`. The
 * system prompt asks for a single reply element, the one that parser looks for.
 */
#include "assembly/core/AssemblyConversationService.h"

#include "assembly/core/AssemblyReplyParser.h"
#include "core/Text.h"
#include "llm/LLMClient.h"

#include <QStringList>
#include <algorithm>

namespace scrivet {

std::unique_ptr<PartialStream<AssemblyReplyPartial>> AssemblyConversationService::streamReply(const Request &request)
{
    return parseReplyStream(m_llmClient.streamMessage(makeRequest(request)));
}

std::unique_ptr<PartialStream<AssemblyReplyPartial>>
AssemblyConversationService::parseReplyStream(std::unique_ptr<LLMStream> events)
{
    return PartialStream<AssemblyReplyPartial>::parse(std::move(events), AssemblyReplyParser());
}

AnthropicRequest AssemblyConversationService::makeRequest(const Request &request)
{
    // The unchanging system prompt is marked cacheable; the scaffold and conversation, which
    // differ from turn to turn, stay in the user message.
    const AnthropicContentBlock::CacheControl ephemeral{QStringLiteral("ephemeral"), std::nullopt};
    AnthropicRequest built(model, maxTokens, std::vector{AnthropicContentBlock::textBlock(systemPrompt(), ephemeral)},
                           {AnthropicMessage::userText(userMessage(request))});
    // Asks the API to send the answer as events while it is written, which is what `streamMessage`
    // reads.
    built.stream = true;
    return built;
}

// Each section after the first line begins with an empty string, so a section left out, for want
// of a profile or blocks, leaves no double blank line behind.
QString AssemblyConversationService::userMessage(const Request &request)
{
    QStringList lines{QStringLiteral("Writing type: ") + displayName(request.writingType)};
    if (!request.writerProfile.isEmpty())
        lines += {QString(), QStringLiteral("Writer profile / seed:"), request.writerProfile};
    if (!request.scaffoldBlocks.empty()) {
        lines += {QString(), QStringLiteral("Current scaffold:")};
        qsizetype position = 0;
        for (const auto &block : request.scaffoldBlocks) {
            const QString kind = rawValue(block.kind);
            // Positions count from 1, so the mentor can speak of a block by its place. A block
            // without a header shows its kind twice, once as kind and once as label. The cut is by
            // graphemes, so it does not split a composed character.
            lines.append(u'[' + QString::number(++position) + QStringLiteral(" \u00B7 ") + kind +
                         QStringLiteral(" \u00B7 ") + block.headerLabel.value_or(kind) + QStringLiteral("] ") +
                         text::graphemePrefix(block.content, blockExcerptLength));
        }
    }
    lines += {QString(), QStringLiteral("Conversation so far:")};
    // The smaller of the two keeps the start inside the vector: of 20 turns the loop begins at
    // index 4, of 5 turns at index 0, and with none it does not run. The order stays oldest first,
    // so the message being sent comes last.
    const auto window = std::min(request.priorTurns.size(), conversationWindow);
    for (auto it = request.priorTurns.end() - static_cast<std::ptrdiff_t>(window); it != request.priorTurns.end();
         ++it) {
        const QString label =
            it->speaker == InterviewSpeaker::mentor ? QStringLiteral("MENTOR") : QStringLiteral("WRITER");
        lines.append(u'[' + label + QStringLiteral("] ") + it->text);
    }
    return lines.join(u'\n');
}

const QString &AssemblyConversationService::systemPrompt()
{
    static const QString prompt = QStringLiteral(
        "You are the writer's mentor in advisor mode. The writer has moved past discovery and is in scaffolded "
        "composition: they have a structural skeleton (Opening / Bridge / Expand / Close), some quoted fragments "
        "from the earlier conversation, and writeHere placeholders they are filling in.\n"
        "\n"
        "They might ask about:\n"
        "- the shape of the scaffold (\"does this order make sense?\")\n"
        "- a specific block (\"this prompt feels off\")\n"
        "- transitions (\"how do I bridge from X to Y?\")\n"
        "- whether a fragment fits where it was placed\n"
        "- whether to move, add or drop something\n"
        "\n"
        "Respond as a working editor, not as an interviewer. Hard rules:\n"
        "- Give answers, not more questions. The writer is past Discovery; they want your take, not another "
        "prompt.\n"
        "- Reference the scaffold's actual blocks when relevant \u2014 the writer can see them (for example, "
        "\"the Bridge prompt is asking you to...\" or \"the fragment from Session 2 sits at the wrong "
        "position\").\n"
        "- Keep responses to 2-4 sentences. Long mentor monologues interrupt a writer who is composing.\n"
        "- Use the writer's voice register. Don't elevate.\n"
        "- If the material doesn't answer the question, say so plainly. Don't fabricate.\n"
        "\n"
        "Output format \u2014 wrap your reply in a single <reply> tag, with no commentary outside it:\n"
        "<reply>Your 2-4 sentence response.</reply>");
    return prompt;
}

} // namespace scrivet
