/*
 * Asks the model for a short description of what changed between two draft versions and turns its
 * reply into an optional string. A request carries fixed instructions in the system block and the
 * varying trigger and texts in the user message; the response text then goes through
 * extractSummaryTag before it reaches the caller's future. The prompt, the tag constants and the
 * parser form one contract, so a renamed tag has to change in both the prompt and the constants.
 */
#include "llm/VersionChangeSummaryService.h"

#include "core/Text.h"
#include "llm/LLMClient.h"
#include "llm/MappedFuture.h"

namespace scrivet {

namespace {

const QString summaryModel = QStringLiteral("claude-opus-4-7");
constexpr qint64 summaryMaxTokens = 200;
const QString openingTag = QStringLiteral("<summary>");
const QString closingTag = QStringLiteral("</summary>");

// Turns an empty string into an absent value, so callers have one case to test for "no summary"
// instead of two.
std::optional<QString> nonEmpty(QString text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(std::move(text));
}

} // namespace

// The trigger names quoted here are matched by the model against the "Mint trigger:" line of the
// user message, so a renamed trigger value needs the same change in this text.
const QString VersionChangeSummaryService::systemPrompt = QStringLiteral(
    "You write 1–2 sentence change summaries for a writer's draft version history. Each summary names what "
    "concretely changed between the parent version and the child version: paragraphs restructured, lines added "
    "or cut, tone or angle shifted, sections rewritten. The writer scans these in a side rail to find a moment "
    "in their drafting history, and the summary is the handle they reach for.\n"
    "\n"
    "Hard rules — non-negotiable:\n"
    "- 1 to 2 sentences total. No more.\n"
    "- Declarative voice, past tense or imperative. Write like \"Restructured the opening three paragraphs. "
    "Added a transitional passage between sections 2 and 3.\" Never \"I see that you changed...\" or \"The "
    "writer has...\".\n"
    "- Refer concretely to paragraph positions, section breaks and line types. No vague descriptors like "
    "\"improved\" or \"polished\".\n"
    "- No praise, no critique, no scoring. You are describing changes, not evaluating them.\n"
    "- No throat-clearing. Open with the change itself.\n"
    "- When the change is small (typo-level edits across the draft), say exactly that, concretely: \"Light copy "
    "edits across paragraphs 2, 4, and 7.\" Don't pad.\n"
    "- When the trigger says `reDraftFromConcept`, the change is a full regeneration — describe the new draft's "
    "character, not paragraph deltas.\n"
    "- When the trigger says `preCritiqueAuto` or `postCritiqueEdits`, name the critique-driven moves the writer "
    "made. For the pre-critique snapshot, just identify it as \"Snapshot of the pre-critique draft.\"\n"
    "- When the trigger says `saveAsVersion` or `startNewVersion`, the writer's intent matters as much as the "
    "change — read for the move they were preserving.\n"
    "\n"
    "Output your summary wrapped in `<summary>` tags. No preamble, no after-text — the parser strips the tags "
    "and stores the inside verbatim.");

QFuture<std::optional<QString>>
VersionChangeSummaryService::summarizeVersionChange(const std::optional<QString> &mintTrigger,
                                                    const std::optional<QString> &parentText, const QString &childText)
{
    // The mapping lambda captures nothing, so turning the response into a summary does not touch
    // this service's members.
    return mappedFuture(m_llmClient.sendMessage(makeVersionChangeSummaryRequest(mintTrigger, parentText, childText)),
                        &m_llmClient,
                        [](const AnthropicResponse &response) { return extractSummaryTag(response.text()); });
}

QString versionChangeSummaryUserMessage(const std::optional<QString> &mintTrigger,
                                        const std::optional<QString> &parentText, const QString &childText)
{
    // Only an absent trigger reads as the initial draft; a present but empty one leaves the line
    // blank after the colon.
    QString message =
        mintTrigger ? QStringLiteral("Mint trigger: ") + *mintTrigger : QStringLiteral("Mint trigger: (initial draft)");
    message += u'\n';
    // An absent parent leaves its block out altogether, while a present but empty one still sends
    // an empty element. With trigger "saveAsVersion" the order is trigger line, parent block,
    // child block, instruction, with a blank line between each.
    if (parentText)
        message += QStringLiteral("\n<parent_version>\n") + *parentText + QStringLiteral("\n</parent_version>");
    message += QStringLiteral("\n\n<child_version>\n") + childText +
        QStringLiteral("\n</child_version>\n\nWrite the change summary.");
    return message;
}

AnthropicRequest makeVersionChangeSummaryRequest(const std::optional<QString> &mintTrigger,
                                                 const std::optional<QString> &parentText, const QString &childText)
{
    // The instructions are the same for each request, so they go in a block marked for prompt
    // caching; putting per-version text here would change the cached prefix each time.
    const AnthropicContentBlock system = AnthropicContentBlock::textBlock(
        VersionChangeSummaryService::systemPrompt,
        AnthropicContentBlock::CacheControl{QStringLiteral("ephemeral"), std::nullopt});
    return AnthropicRequest(
        summaryModel, summaryMaxTokens, std::vector{system},
        {AnthropicMessage::userText(versionChangeSummaryUserMessage(mintTrigger, parentText, childText))});
}

std::optional<QString> extractSummaryTag(const QString &reply)
{
    const QString trimmedReply = text::trimmed(reply);
    const qsizetype opening = trimmedReply.indexOf(openingTag);
    // For "Here: <summary> Cut the intro. </summary>" the opening tag is at 6, the inside starts
    // at 6 + 9 = 15 and the closing tag is at 31, giving "Cut the intro." after trimming. The
    // search for the closing tag starts after the opening one, so a stray earlier closing tag is
    // passed over. A complete but empty element gives no summary and does not fall back to the
    // whole reply.
    if (opening >= 0) {
        const qsizetype insideStart = opening + openingTag.size();
        const qsizetype closing = trimmedReply.indexOf(closingTag, insideStart);
        if (closing >= 0)
            return nonEmpty(text::trimmed(QStringView(trimmedReply).sliced(insideStart, closing - insideStart)));
    }
    return nonEmpty(trimmedReply);
}

} // namespace scrivet
