/*
 * Builds the model requests for a margin conversation and reads what comes back. A streamed turn
 * goes from the request through a user message, split into a cached stable part and a changing
 * part, to a stream that a reply parser turns into partials; that parser calls back here to read
 * where a revision belongs. A second, unstreamed call asks for the intent of a redraft and reduces
 * the answer to one usable line or none. Draft paragraphs are indexed from 0, while ranges and the
 * model's text count from 1.
 */
#include "composition/services/CompositionConversationService.h"

#include "composition/services/CompositionReplyParser.h"
#include "composition/services/ServicePrompts_p.h"
#include "composition/text/DraftScope.h"
#include "core/Text.h"
#include "critique/engine/CritiqueBriefContext.h"
#include "llm/LLMClient.h"
#include "llm/MappedFuture.h"
#include "model/brief/BriefDocument.h"
#include "model/project/Project.h"
#include "word/markdown/DocxMarkdown.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace scrivet {

namespace {

// Takes the place of the write-with-me prompt for student kinds. userMessage also holds back its
// two instructions to produce a revision from them, so the message does not ask for what this line
// forbids.
const QString studentLine = QStringLiteral(
    "This is student work. Never produce a <revision> tag, even if the writer asks for one. When they ask for a "
    "revision, reply with one question that helps them make the change themselves \u2014 for example, \"How would you "
    "say this if you were sure?\"");

QString speakerLabel(InterviewSpeaker speaker)
{
    return speaker == InterviewSpeaker::mentor ? QStringLiteral("MENTOR") : QStringLiteral("WRITER");
}

std::vector<CompositionConversing::Request::Paragraph>
inOrder(std::vector<CompositionConversing::Request::Paragraph> paragraphs)
{
    // Stable, so paragraphs that share an index keep the order they came in. The list was passed
    // by value, which leaves the request itself untouched.
    std::stable_sort(paragraphs.begin(), paragraphs.end(),
                     [](const auto &a, const auto &b) { return a.orderIndex < b.orderIndex; });
    return paragraphs;
}

QString wordCountLine(const CompositionConversing::Request &request)
{
    QStringList contents;
    for (const auto &paragraph : inOrder(request.draftParagraphs))
        contents.append(paragraph.content);
    const qint64 count = DocxMarkdown::wordCount(contents.join(QStringLiteral("\n\n")), true, true);
    const std::optional<qint64> limit = request.academic ? request.academic->wordLimit : std::nullopt;
    if (const auto standing = CritiqueBriefContext::wordLimitLine(limit, count))
        return *standing;
    return QStringLiteral("Word count: ") + QString::number(count) +
        QStringLiteral(" (body and headings; notes excluded). No word limit is set.");
}

// Writes a span the way the paragraphs attribute of a revision tag carries it: 3 to 3 gives 3, and
// 3 to 5 gives 3-5. The model is told to use this form, and parseRevisionScope reads the attribute
// back from the reply, so the two must agree.
QString rangeText(const ParagraphRange &range)
{
    if (range.first == range.last)
        return QString::number(range.first);
    return QString::number(range.first) + u'-' + QString::number(range.last);
}

} // namespace

std::unique_ptr<PartialStream<CompositionReplyPartial>>
CompositionConversationService::streamReply(const Request &request)
{
    return parseReplyStream(m_llmClient.streamMessage(buildRequest(request)));
}

std::unique_ptr<PartialStream<CompositionReplyPartial>>
CompositionConversationService::parseReplyStream(std::unique_ptr<LLMStream> events)
{
    return PartialStream<CompositionReplyPartial>::parse(std::move(events), CompositionReplyParser());
}

AnthropicRequest CompositionConversationService::buildRequest(const Request &request)
{
    std::vector<AnthropicMessage> messages;
    // The brief goes first, as a turn of its own with its own cache mark, so an edit to the draft
    // leaves it reusable. The canned answer keeps user and assistant turns alternating. A missing
    // or empty brief drops both.
    if (request.academic && request.academic->briefBlock && !request.academic->briefBlock->isEmpty()) {
        messages.push_back({AnthropicMessage::Role::user,
                            {AnthropicContentBlock::textBlock(*request.academic->briefBlock, detail::ephemeral())}});
        messages.push_back(
            {AnthropicMessage::Role::assistant, {AnthropicContentBlock::textBlock(QStringLiteral("Acknowledged."))}});
    }
    const UserMessage parts = userMessage(request);
    std::vector<AnthropicContentBlock> content;
    if (!parts.stable.isEmpty()) {
        // Caching covers the request from its start up to the mark, so the stable part has to
        // stand before the changing one; the other way round, each new message would spoil the
        // cached text.
        content.push_back(AnthropicContentBlock::textBlock(parts.stable, detail::ephemeral()));
        if (!parts.changing.trimmed().isEmpty())
            content.push_back(AnthropicContentBlock::textBlock(parts.changing));
    } else {
        content.push_back(AnthropicContentBlock::textBlock(parts.changing));
    }
    messages.push_back({AnthropicMessage::Role::user, std::move(content)});
    AnthropicRequest built(
        model, maxTokens(request),
        std::vector{AnthropicContentBlock::textBlock(systemPrompt(request.writingType), detail::ephemeral())},
        std::move(messages));
    built.stream = true;
    return built;
}

qint64 CompositionConversationService::maxTokens(const Request &request)
{
    if (!request.requestedParagraphs)
        return 2000;
    qint64 words = 0;
    for (const auto &paragraph : request.draftParagraphs) {
        // Draft indexes start at 0 and the range at 1: a range of 2 to 3 picks the paragraphs with
        // indexes 1 and 2. Numbers beyond the draft add no words.
        const qint64 number = paragraph.orderIndex + 1;
        if (number >= request.requestedParagraphs->first && number <= request.requestedParagraphs->last)
            words += text::splitIntoWords(paragraph.content).size();
    }
    // A span of 1500 words gives 800 + 3000 = 3800. Up to 600 words the result stays at the floor
    // of 2000, the same as a turn without a range, and from 3600 words on it stays at 8000.
    return std::clamp<qint64>(800 + 2 * words, 2000, 8000);
}

// Sorts the facts of a turn by how often they change. What goes into the first list must read the
// same from message to message while the draft and settings stand, because a difference there
// makes the cached text useless; notices about this turn and the conversation go into the second.
// An empty string in either list becomes a blank line when the list is joined.
CompositionConversationService::UserMessage CompositionConversationService::userMessage(const Request &request)
{
    const bool student = isStudentKind(request.writingType);
    QStringList stable{QStringLiteral("Writing type: ") + displayName(request.writingType)};
    // The student rule wins: with writeWithMe also set, the write-with-me prompt is still left
    // out.
    if (student) {
        stable.append(studentLine);
    } else if (request.writeWithMe) {
        stable.append(QString());
        stable.append(detail::servicePrompt(u"composition-write-with-me"));
    }
    if (!request.writerProfile.isEmpty())
        stable += {QString(), QStringLiteral("Writer profile / seed:"), request.writerProfile};
    if (request.voiceBrief) {
        stable += {QString(), *request.voiceBrief,
                   QStringLiteral("Any <revision> you write follows this brief. When advising, judge the draft "
                                  "against how this writer sounds, and don't nudge them toward a voice that isn't "
                                  "theirs.")};
    }
    if (request.writingType == WritingType::academicPaper)
        stable += {QString(), wordCountLine(request)};
    if (request.draftParagraphs.empty()) {
        stable +=
            {QString(), QStringLiteral("Current draft: (empty \u2014 the writer hasn't drafted any paragraphs yet)")};
    } else {
        stable += {QString(),
                   QStringLiteral("Current draft \u2014 exactly as it reads at this moment. This is the "
                                  "source of truth; earlier turns and any critique may describe older "
                                  "wording:")};
        // The label comes from the index and not from the place in the loop, so indexes 0 and 2
        // show as 1 and 3. The model names paragraphs by these numbers in a revision's attributes.
        for (const auto &paragraph : inOrder(request.draftParagraphs))
            stable.append(QStringLiteral("[\u00B6") + QString::number(paragraph.orderIndex + 1) + QStringLiteral("] ") +
                          paragraph.content);
    }

    QStringList changing;
    // An empty draft gets no notice even when the flag is set, since the stable part already says
    // there are no paragraphs.
    if (!request.draftParagraphs.empty() && request.draftChangedSinceLastReply) {
        changing.append(QStringLiteral(
            "(The writer has edited the draft since your last reply. Read it fresh. Don't repeat a point about "
            "wording that has changed; if something you said earlier no longer applies, say so briefly.)"));
    }
    if (request.revisionTarget && !request.revisionTarget->isEmpty()) {
        changing += {QString(), QStringLiteral("Passage under discussion (the referent for \"revise this\"):"),
                     u'"' + *request.revisionTarget + u'"'};
        if (!student && request.revisionRequested)
            changing.append(
                QStringLiteral("The writer is explicitly asking you to revise this passage \u2014 produce a "
                               "<revision>."));
    }
    // The span is spelled out in the tag the model is to write, so the reply itself says which
    // paragraphs it replaces and this class has nothing to remember between request and reply.
    if (!student && request.requestedParagraphs) {
        const ParagraphRange &range = *request.requestedParagraphs;
        changing += {QString(),
                     QStringLiteral("The writer confirmed a redraft of ") + paragraphRangeLabel(range) +
                         QStringLiteral(" and is waiting for it. Produce <revision paragraphs=\"") + rangeText(range) +
                         QStringLiteral(
                             "\"> holding the complete new text of exactly those paragraphs, in order, separated by "
                             "blank lines \u2014 every paragraph in the span, including the ones you leave as they "
                             "are. Keep headings as they are unless the writer asked to change them. Do only what the "
                             "writer asked for the span; change nothing outside it. The <reply> says in a sentence or "
                             "two what you did (and the rough word count saved or added, when length matters).")};
    }
    if (request.critiqueContext && !request.critiqueContext->trimmed().isEmpty()) {
        changing +=
            {QString(),
             QStringLiteral(
                 "Holistic critique context (already produced \u2014 honor it; name disagreements explicitly):"),
             *request.critiqueContext};
    }
    changing += {QString(), QStringLiteral("Conversation so far:")};
    if (request.priorTurns.empty()) {
        changing.append(QStringLiteral("(none yet \u2014 this is the writer's first message)"));
    } else {
        // Keeps the newest turns: with 20 of them and a window of 16, the loop starts at index 4.
        // Taking the minimum keeps the start from falling before the first turn of a short
        // conversation.
        const auto window = std::min<std::size_t>(request.priorTurns.size(), conversationWindow);
        for (auto it = request.priorTurns.end() - static_cast<std::ptrdiff_t>(window); it != request.priorTurns.end();
             ++it) {
            const QString label = speakerLabel(it->speaker);
            if (!it->quotedExcerpt || it->quotedExcerpt->isEmpty()) {
                changing.append(u'[' + label + QStringLiteral("] ") + it->text);
                continue;
            }
            const QString flag = it->excerptNoLongerInDraft
                ? QStringLiteral(" \u00B7 flagged this passage \u2014 since changed; it no longer appears in the "
                                 "draft] ")
                : QStringLiteral(" \u00B7 flagged this passage] ");
            changing.append(u'[' + label + flag + u'"' + *it->quotedExcerpt + u'"');
            const QString note = it->text.trimmed();
            changing.append(note.isEmpty() ? QStringLiteral("  (no note \u2014 give the passage a read)")
                                           : QStringLiteral("  ") + note);
        }
    }
    return {stable.join(u'\n'), changing.join(u'\n')};
}

const QString &CompositionConversationService::systemPrompt(WritingType writingType)
{
    static const QString general = detail::servicePrompt(u"composition-conversation");
    // Built from the general prompt, so it has to be initialised after it.
    static const QString academic =
        general + QStringLiteral("\n\n") + detail::servicePrompt(u"composition-conversation-academic");
    return writingType == WritingType::academicPaper ? academic : general;
}

std::optional<CompositionConversing::Request::AcademicContext>
CompositionConversationService::academicContext(const Project &project)
{
    if (project.writingType() != WritingType::academicPaper)
        return std::nullopt;
    const std::optional<BriefChecklist> checklist = BriefDocument::mergedChecklist(project);
    // The project's own limit comes before the brief's: 3000 in the project and 2500 in the brief
    // gives 3000. Only an absent limit falls back, so a stored 0 counts as set.
    std::optional<qint64> limit = project.wordLimit();
    if (!limit && checklist)
        limit = checklist->wordLimit;
    return Request::AcademicContext{CritiqueBriefContext::assignmentSummary(checklist, limit, false), limit};
}

std::optional<QString> CompositionConversationService::attributeValue(QStringView openingTag, QStringView name)
{
    // One pattern per attribute name, compiled once for the thread.
    thread_local QHash<QString, QRegularExpression> patterns;
    // The name is escaped, so it matches literally. The look-behind demands white space before it
    // without making that part of the match, and only double quotes delimit a value: after='3'
    // finds nothing.
    auto pattern = patterns.constFind(name.toString());
    if (pattern == patterns.cend())
        pattern = patterns.insert(name.toString(),
                                  QRegularExpression(QStringLiteral("(?<=\\s)") +
                                                         QRegularExpression::escape(name.toString()) +
                                                         QStringLiteral("\\s*=\\s*\"([^\"]*)\""),
                                                     QRegularExpression::UseUnicodePropertiesOption));
    const QRegularExpressionMatch match = pattern->match(openingTag);
    if (!match.hasMatch())
        return std::nullopt;
    // An attribute with nothing between its quotes gives an empty string, not none. The result is
    // a copy because the captured view points into the caller's tag.
    return text::trimmedOfSpacesAndTabs(match.capturedView(1)).toString();
}

std::optional<RevisionScope> CompositionConversationService::parseRevisionScope(QStringView openingTag)
{
    if (const auto after = attributeValue(openingTag, u"after")) {
        QString value = *after;
        value.remove(u'\u00B6');
        // A value of ¶3 becomes 3 once the mark is gone, and 0 is accepted. A value that is no
        // number, or is negative, doesn't end the search: the paragraphs attribute is tried next.
        if (const auto number = parseDecimalInteger(value); number && *number >= 0)
            return RevisionScope::insertAfter(*number);
    }
    if (const auto paragraphs = attributeValue(openingTag, u"paragraphs"))
        return RevisionScope::fromParagraphsAttribute(*paragraphs);
    return std::nullopt;
}

QFuture<std::optional<QString>>
CompositionConversationService::inferRedraftIntent(WritingType writingType, const QString &part,
                                                   const std::vector<Request::Turn> &turns)
{
    return mappedFuture(m_llmClient.sendMessage(buildIntentRequest(writingType, part, turns)), &m_llmClient,
                        [](const AnthropicResponse &response) { return parseIntent(response.text()); });
}

AnthropicRequest CompositionConversationService::buildIntentRequest(WritingType writingType, const QString &part,
                                                                    const std::vector<Request::Turn> &turns)
{
    return AnthropicRequest(model, intentMaxTokens,
                            std::vector{AnthropicContentBlock::textBlock(
                                detail::servicePrompt(u"composition-redraft-intent"), detail::ephemeral())},
                            {AnthropicMessage::userText(intentUserMessage(writingType, part, turns))});
}

QString CompositionConversationService::intentUserMessage(WritingType writingType, const QString &part,
                                                          const std::vector<Request::Turn> &turns)
{
    QStringList lines{QStringLiteral("Writing type: ") + displayName(writingType),
                      QStringLiteral("Part to redraft: ") + part, QString(), QStringLiteral("Recent conversation:")};
    // No window is applied here, so the caller decides how many turns count as recent.
    for (const auto &turn : turns) {
        const QString label = speakerLabel(turn.speaker);
        // The excerpt is cut to 300 graphemes, so the cut doesn't fall inside a visible character;
        // the turn's own text goes in whole.
        if (turn.quotedExcerpt && !turn.quotedExcerpt->isEmpty())
            lines.append(u'[' + label + QStringLiteral(" \u00B7 flagged] \"") +
                         text::graphemePrefix(*turn.quotedExcerpt, 300) + QStringLiteral("\" ") + turn.text);
        else
            lines.append(u'[' + label + QStringLiteral("] ") + turn.text);
    }
    if (turns.empty())
        lines.append(QStringLiteral("(none)"));
    return lines.join(u'\n');
}

std::optional<QString> CompositionConversationService::parseIntent(const QString &answer)
{
    QStringView taken = answer;
    const QString open = QStringLiteral("<intent>");
    // Without an opening tag the whole answer is the candidate. With one but no closing tag, as
    // when the token limit ends the answer early, the rest of the text is taken.
    if (const qsizetype start = answer.indexOf(open); start >= 0) {
        taken = QStringView(answer).sliced(start + open.size());
        if (const qsizetype end = taken.indexOf(u"</intent>"); end >= 0)
            taken = taken.first(end);
    }
    taken = taken.trimmed();
    const auto isEdge = [](QChar c) { return c == u'"' || c == QChar(0x201C) || c == QChar(0x201D) || c == u'.'; };
    // Stripping comes before the tests below, so NONE in quotes or with a full stop is still read
    // as no direction.
    while (!taken.isEmpty() && isEdge(taken.front()))
        taken = taken.sliced(1);
    while (!taken.isEmpty() && isEdge(taken.back()))
        taken.chop(1);
    // An answer that breaks over lines or exceeds 160 graphemes is dropped and not shortened;
    // exactly 160 still passes.
    if (taken.isEmpty() || taken.compare(u"NONE", Qt::CaseInsensitive) == 0 || taken.contains(u'\n') ||
        text::graphemeCount(taken) > 160)
        return std::nullopt;
    return taken.toString();
}

} // namespace scrivet
