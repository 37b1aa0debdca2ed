/*
 * Sends a draft and the writer's notes as one streamed request and hands the event stream to a
 * reader that turns it into review partials. The notes decide both the wording of the message and
 * the size of the token limit. Parsing is a separate step that takes any event stream, so it
 * doesn't depend on the client.
 */
#include "composition/services/DraftReviewService.h"

#include "composition/services/ReviewStreamReader.h"
#include "composition/services/ServicePrompts_p.h"
#include "llm/LLMClient.h"

#include <algorithm>

namespace scrivet {

namespace {

// Shared by the token limit and the message, so that a note is budgeted as the kind it is worded
// as. An empty excerpt counts as none.
bool isPassageNote(const CompositionReviewing::Request::Note &note)
{
    return note.excerpt && !note.excerpt->isEmpty();
}

} // namespace

std::unique_ptr<PartialStream<ReviewPartial>> DraftReviewService::streamReview(const Request &request)
{
    return parseReviewStream(m_llmClient.streamMessage(makeRequest(request)));
}

std::unique_ptr<PartialStream<ReviewPartial>> DraftReviewService::parseReviewStream(std::unique_ptr<LLMStream> events)
{
    return PartialStream<ReviewPartial>::parse(std::move(events), ReviewStreamReader());
}

// Two passage notes and one about the whole draft give 1500 + 1200 + 3000 = 5700. Four whole-draft
// notes would give 13500 and are held to 12000; no notes leaves 1500.
qint64 DraftReviewService::maxTokens(const Request &request)
{
    const auto passages = std::count_if(request.notes.begin(), request.notes.end(), isPassageNote);
    const auto wholeDraft = static_cast<qint64>(request.notes.size()) - passages;
    return std::min<qint64>(1500 + 600 * passages + 3000 * wholeDraft, 12000);
}

QString DraftReviewService::userMessage(const Request &request)
{
    QStringList lines{QStringLiteral("Writing type: ") + displayName(request.writingType)};
    if (!request.writerProfile.isEmpty())
        lines += {QString(), QStringLiteral("Writer profile / seed:"), request.writerProfile};
    if (request.voiceBrief) {
        lines += {QString(), *request.voiceBrief,
                  QStringLiteral("Every revised or inserted paragraph follows this brief. Don't nudge the writer "
                                 "toward a voice that isn't theirs.")};
    }
    lines += {QString(), QStringLiteral("The draft, paragraph by paragraph:")};
    lines += detail::numberedParagraphs(request.draftParagraphs);
    lines += {QString(), QStringLiteral("The writer's notes for this pass:")};
    if (request.notes.empty())
        lines.append(QStringLiteral("(none)"));
    // Both kinds of note share one count, starting at 1 and following the request's order.
    qsizetype number = 0;
    for (const auto &note : request.notes) {
        const QString n = QString::number(++number);
        if (isPassageNote(note)) {
            lines.append(n + QStringLiteral(". On this passage \u2014 \"") + *note.excerpt + u'"');
            lines.append(QStringLiteral("   ") +
                         (note.text.isEmpty() ? QStringLiteral("(revise as needed)") : note.text));
        } else {
            lines.append(n + QStringLiteral(". About the whole draft \u2014 ") + note.text);
        }
    }
    return lines.join(u'\n');
}

AnthropicRequest DraftReviewService::makeRequest(const Request &request)
{
    AnthropicRequest built(model, maxTokens(request),
                           std::vector{AnthropicContentBlock::textBlock(systemPrompt(), detail::ephemeral())},
                           {AnthropicMessage::userText(userMessage(request))});
    // Must be set before the request goes to streamMessage, as the constructor arguments don't ask
    // for streaming.
    built.stream = true;
    return built;
}

const QString &DraftReviewService::systemPrompt()
{
    static const QString prompt = detail::servicePrompt(u"composition-review");
    return prompt;
}

} // namespace scrivet
