/*
 * Builds the model request for one critique reading and streams the reply through a parser into
 * partial results. systemPrompt and userMessage choose their texts from the Request, and the
 * findings ceilings feed both the wording and the token limit. The user message comes in two
 * parts: the first holds the draft and whole-draft instructions and ends in a cache mark, the
 * second holds what varies between readings of that draft: the section block, the rereading block
 * and the discussion. Keeping varying text out of the first part is what lets the cache be reused.
 */
#include "critique/engine/CritiqueService.h"

#include "composition/text/DraftScope.h"
#include "core/Text.h"
#include "critique/engine/CritiqueBriefContext.h"
#include "critique/engine/CritiqueSections.h"
#include "critique/engine/CritiqueStreamParser.h"
#include "critique/engine/NumberedDraft.h"
#include "discovery/ResourceText_p.h"
#include "llm/LLMClient.h"
#include "llm/PartialStream.h"
#include "model/critique/ParagraphCitations.h"
#include "word/markdown/DocxMarkdown.h"

#include <cmath>

namespace scrivet {

namespace {

// Loaded on the first call and kept for the life of the process; the two addenda below work the
// same way.
const QString &readerPrompt()
{
    static const QString text = detail::resourceText(QStringLiteral(":/prompts/critique-reader.txt"));
    return text;
}

const QString &academicAddendum()
{
    static const QString text = detail::resourceText(QStringLiteral(":/prompts/critique-academic.txt"));
    return text;
}

const QString &mechanicsAddendum()
{
    static const QString text = detail::resourceText(QStringLiteral(":/prompts/critique-mechanics.txt"));
    return text;
}

// Blank text becomes none, so callers need one test and never write a label with nothing after it.
std::optional<QString> trimmedText(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text::trimmed(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool isPaper(const CritiqueService::Request &request)
{
    return request.writingType == WritingType::academicPaper;
}

// The same count critiqueWordCountLabel makes for a paper, so the prompt and the label agree.
qint64 paperWords(const CritiqueService::Request &request)
{
    return DocxMarkdown::wordCount(request.draftBody, true, true);
}

// Both lists are needed, because the message asks for a level per criterion and must list the
// levels allowed.
bool hasRubric(const CritiqueService::Request &request)
{
    return !request.rubricCriteria.isEmpty() && !request.rubricLevels.isEmpty();
}

// Dereferences the scope without a test: callers must have checked that sectionScope is set, as
// findingsCeiling and sectionBlock do.
qint64 sectionWords(const CritiqueService::Request &request)
{
    const CritiqueSectionScope &scope = *request.sectionScope;
    return DocxMarkdown::wordCount(
        CritiqueSections::sectionText(request.draftBody, scope.firstParagraph, scope.lastParagraph), false, false);
}

// Without a ttl the API's default lifetime applies, which is shorter than the "1h" used with a
// brief.
AnthropicContentBlock::CacheControl ephemeral(std::optional<QString> ttl = std::nullopt)
{
    return {QStringLiteral("ephemeral"), std::move(ttl)};
}

} // namespace

int CritiqueService::paperFindingsCeiling(qint64 words)
{
    // Words / 250 rounded, then held within 6...15: 1,624 words give 6, 1,625 give 7, and from
    // 3,625 words on the result is 15.
    const qint64 x = (std::max<qint64>(words, 0) + 125) / 250;
    return x < 7 ? 6 : int(std::min<qint64>(x, 15));
}

int CritiqueService::wholeDraftCeiling(const Request &request)
{
    if (isPaper(request))
        return paperFindingsCeiling(paperWords(request));
    // Other writing goes by body paragraphs, in steps: 14 give 6 findings, 15 give 8, and 30 or
    // more give 10.
    const int paragraphs = numberedDraft(request.draftBody).bodyParagraphCount;
    return paragraphs < 15 ? 6 : paragraphs < 30 ? 8 : 10;
}

int CritiqueService::findingsCeiling(const Request &request)
{
    if (request.sectionScope)
        return CritiqueSections::findingsCeiling(sectionWords(request));
    return wholeDraftCeiling(request);
}

qint64 CritiqueService::maxTokens(const Request &request)
{
    // A section's ceiling ends at 8 and that of other writing at 10, so only a whole-paper reading
    // of 2,625 words or more gets 10,000 tokens. The mechanics section adds 4,000 to either
    // figure.
    return (findingsCeiling(request) < 11 ? 8000 : 10000) + (request.includeMechanics ? 4000 : 0);
}

QString CritiqueService::systemPrompt(const Request &request)
{
    // The order is fixed, so equal options give an identical text, which the cache needs for a
    // hit.
    QStringList parts{readerPrompt()};
    if (isPaper(request))
        parts.append(academicAddendum());
    if (request.includeMechanics)
        parts.append(mechanicsAddendum());
    return parts.join(QStringLiteral("\n\n"));
}

std::optional<QString> CritiqueService::sectionBlock(const Request &request)
{
    if (!request.sectionScope)
        return std::nullopt;
    const CritiqueSectionScope &scope = *request.sectionScope;
    // The scope counts from 0, as the draft's "[¶N]" markers do.
    const QString s = paragraphRangeLabel({int(scope.firstParagraph), int(scope.lastParagraph)});
    const QString title = text::trimmed(scope.title);
    // Only the opening line names the title; the later lines repeat the bare range.
    const QString span = title.isEmpty() ? s : s + QStringLiteral(" (") + title + u')';
    const qint64 words = sectionWords(request);
    // Worked out from the count just made. It equals findingsCeiling for this request, so the
    // number asked for and the token limit stay in step.
    const int ceiling = CritiqueSections::findingsCeiling(words);
    const QString reader = isPaper(request) ? QStringLiteral("grader") : QStringLiteral("reader");
    QStringList against;
    if (request.sectionBudgetLine)
        against.append(QStringLiteral("its section budget"));
    if (hasRubric(request))
        against.append(QStringLiteral("the rubric criteria that apply to it"));
    // With both a budget and a rubric this reads " (and against its section budget and the rubric
    // criteria that apply to it)"; with neither it adds nothing.
    const QString clause =
        against.isEmpty() ? QString() : QStringLiteral(" (and against ") + against.join(QStringLiteral(" and ")) + u')';

    // The first part of the message carries whole-draft instructions even for a section reading,
    // so this block has to overrule them explicitly. Those on finding counts, cut candidates and
    // the rubric would otherwise contradict the lines below.
    QStringList lines{
        QStringLiteral("Section reading. Read the whole paper for context, but report only on ") + span +
            QStringLiteral(". Findings, confirmations and mechanics must anchor inside that span; the verdict judges "
                           "whether this section does its job in the paper") +
            clause + u'.',
        QStringLiteral("This block takes precedence over the finding counts, the cut-candidates reservation, and the "
                       "rubric instruction given with the draft above. Keep the output format and its order."),
        QStringLiteral("- <readiness>: whether this section does its job in the paper. ready means the section needs "
                       "nothing structural or argumentative; close means one issue stands between it and ready."),
        QStringLiteral("- <central_argument>: what this section argues as the ") + reader +
            QStringLiteral(" hears it, and the job it does in the paper's argument."),
        QStringLiteral("- <opening_hook>: how the section opens: whether its first paragraphs earn the ") + reader +
            QStringLiteral("'s attention and set up what follows."),
        QStringLiteral("- <disengagement>: \"paragraph N: reason\" with N inside ") + s +
            QStringLiteral(", where attention drops within this section; or \"none\"."),
        QStringLiteral("- <recipient_simulation>: the recipient's response to this section, read in the context of the "
                       "whole paper."),
        QStringLiteral("- <findings>: this section runs ") + QString::number(words) +
            QStringLiteral(" words. For not_yet or close, give at most ") + QString::number(ceiling) +
            QStringLiteral(" findings, fewer when fewer earn their place; do not pad. For ready, 0 to 2 optional "
                           "touches. Every paragraph attribute is a \u00b6 number inside ") +
            s +
            QStringLiteral(". A problem elsewhere in the paper belongs here only through what it does to this "
                           "section; anchor it at the \u00b6 in this section where the ") +
            reader + QStringLiteral(" feels it."),
    };
    // For a paper with a limit the first part reserves one finding for cuts; here that becomes
    // conditional, since a section may have nothing to cut.
    if (isPaper(request) && request.wordLimit)
        lines.append(QStringLiteral("- Cut candidates: reserve a finding for them only if this section spends words "
                                    "that do not earn their place; name them inside ") +
                     s + QStringLiteral(" with a rough count."));
    if (const std::optional<QString> budget = trimmedText(request.sectionBudgetLine))
        lines.append(QStringLiteral("- ") + *budget +
                     QStringLiteral(" Weigh the findings and the verdict against it."));
    // Narrows the request for one criterion each, and gives an empty form so that the tag is still
    // written when none applies.
    if (hasRubric(request))
        lines.append(QStringLiteral(
            "- <rubric>: a <criterion> only for the listed criteria this section bears on, in the listed order; leave "
            "the rest out. Each level judges this section's contribution to that criterion. If no criterion applies, "
            "emit <rubric></rubric>."));
    lines.append(QStringLiteral("- <confirmations>: 1 to 3, each anchored inside ") + s + u'.');
    if (request.includeMechanics)
        lines.append(QStringLiteral("- <mechanics>: only items inside ") + s +
                     QStringLiteral(" (or in a note cited there)."));
    lines.append(QStringLiteral("- <full_critique>: shorter than a whole-paper letter: 1 to 2 paragraphs about this "
                                "section and its place in the paper."));
    return lines.join(u'\n');
}

std::pair<QString, QString> CritiqueService::userMessage(const Request &request)
{
    QStringList main{QStringLiteral("Writing type: ") + displayName(request.writingType)};
    if (request.writingType == WritingType::studentApplication ||
        request.writingType == WritingType::studentSchoolAssignment)
        main.append(QStringLiteral("(This is student work \u2014 apply numeric scoring per the system rules.)"));
    if (const std::optional<QString> objective = trimmedText(request.objective))
        main.append(QStringLiteral("Stated objective: ") + *objective);
    if (const std::optional<QString> recipient = trimmedText(request.recipientContext))
        main.append(QStringLiteral("Recipient context: ") + *recipient);
    // Taken for the whole draft even when a section is read. The first part then stays the same
    // for whole and section readings of one draft, and the section block states the smaller
    // ceiling.
    const int ceiling = wholeDraftCeiling(request);
    if (isPaper(request)) {
        const qint64 words = paperWords(request);
        if (const std::optional<QString> line = CritiqueBriefContext::wordLimitLine(request.wordLimit, words))
            main.append(*line);
        else
            main.append(QStringLiteral("Word count: ") + QString::number(words) +
                        QStringLiteral(" (body and headings; notes excluded). No word limit is set."));
        // A ceiling of 6 adds no line. A paper of 3,000 words has a ceiling of 12 and is told to
        // give 3 to 12 findings.
        if (ceiling > 6)
            main.append(QStringLiteral("This paper runs ") + QString::number(words) +
                        QStringLiteral(" words: for not_yet or close, give 3 to ") + QString::number(ceiling) +
                        QStringLiteral(" findings. The ceiling is room, not a quota \u2014 each finding must earn "
                                       "its place; do not pad the list to reach it."));
        if (request.wordLimit)
            main.append(
                QStringLiteral("One of the findings is the cut-candidates finding the word-limit rule reserves."));
    } else if (ceiling > 6) {
        // Reached from 15 body paragraphs on; 20 of them give "3 to 8 findings".
        main.append(QStringLiteral("This is a long piece (") +
                    QString::number(numberedDraft(request.draftBody).bodyParagraphCount) +
                    QStringLiteral(" paragraphs): for not_yet or close, give 3 to ") + QString::number(ceiling) +
                    QStringLiteral(" findings."));
    }
    if (hasRubric(request)) {
        main.append(QString());
        main.append(
            QStringLiteral("Rubric criteria \u2014 emit <rubric> with one <criterion> for each, in this order:"));
        // Listed in the order of the request, which the line above makes the order of the reply.
        for (const BriefChecklist::RubricCriterion &criterion : request.rubricCriteria)
            main.append(QStringLiteral("- id=\"") + criterion.id + QStringLiteral("\" name=\"") + criterion.name +
                        u'"');
        main.append(QStringLiteral("Levels, best to worst (use exactly these): ") +
                    request.rubricLevels.join(QStringLiteral(" | ")));
    }
    if (request.includeMechanics) {
        main.append(QString());
        main.append(QStringLiteral("The grammar & citation check is on: include the <mechanics> section."));
    }
    main.append(QString());
    main.append(QStringLiteral("Draft:"));
    main.append(QStringLiteral("\"\"\""));
    // The paragraph numbers written here are the ones the section block refers to, so both must
    // keep counting from 0.
    main.append(numberedDraft(request.draftBody).text);
    main.append(QStringLiteral("\"\"\""));

    // The order is section, rereading, discussion. With none of them the joined text is empty, and
    // buildRequest then leaves the second block out.
    QStringList tail;
    if (const std::optional<QString> block = sectionBlock(request))
        tail.append(*block);
    if (request.anchor) {
        tail.append(QString());
        tail.append(CritiqueAnchor::rereadingBlock(*request.anchor));
    }
    if (const std::optional<QString> discussion = trimmedText(request.recentDiscussion)) {
        tail.append(QString());
        tail.append(QStringLiteral("Recent Discussion (honor positions the writer stated and recommendations Scrivet "
                                   "already gave \u2014 name disagreements explicitly if you disagree):"));
        // The discussion cites paragraphs as the writer and the mentor count
        // them, from 1; the draft above is numbered from 0.
        tail.append(modelParagraphCitations(*discussion));
    }
    return {main.join(u'\n'), tail.join(u'\n')};
}

AnthropicRequest CritiqueService::buildRequest(const Request &request)
{
    const std::optional<QString> brief = trimmedText(request.briefContext);
    // The system block comes before the brief, and the API requires longer cache lifetimes to
    // precede shorter ones. A brief kept for an hour therefore needs the system block kept for an
    // hour as well.
    const std::optional<QString> systemTtl = brief ? std::optional(QStringLiteral("1h")) : std::nullopt;
    std::vector<AnthropicMessage> messages;
    if (brief) {
        messages.push_back({AnthropicMessage::Role::user,
                            {AnthropicContentBlock::textBlock(*brief, ephemeral(QStringLiteral("1h")))}});
        // A short assistant turn keeps the roles alternating, so the brief can stand as a user
        // turn of its own, cached apart from the draft.
        messages.push_back(
            {AnthropicMessage::Role::assistant, {AnthropicContentBlock::textBlock(QStringLiteral("Acknowledged."))}});
    }
    const auto [mainText, tailText] = userMessage(request);
    // The cache mark closes the first part. The tail follows it unmarked, so a new discussion or
    // another section leaves the cached prefix usable.
    AnthropicMessage user{AnthropicMessage::Role::user, {AnthropicContentBlock::textBlock(mainText, ephemeral())}};
    // The API rejects empty text blocks, so a blank tail must not be added.
    if (!text::trimmed(tailText).isEmpty())
        user.content.push_back(AnthropicContentBlock::textBlock(tailText));
    messages.push_back(std::move(user));
    AnthropicRequest built(QStringLiteral("claude-opus-4-7"), maxTokens(request),
                           std::vector{AnthropicContentBlock::textBlock(systemPrompt(request), ephemeral(systemTtl))},
                           std::move(messages));
    // Needed by stream, which reads the reply piece by piece as it arrives.
    built.stream = true;
    return built;
}

std::unique_ptr<PartialStream<CritiquePartial>> CritiqueService::stream(const Request &request) const
{
    // Each call passes a new parser, so readings share no parsing state. llmClient is dereferenced
    // here and must be set before.
    return PartialStream<CritiquePartial>::parse(llmClient->streamMessage(buildRequest(request)),
                                                 CritiqueStreamParser());
}

} // namespace scrivet
