/*
 * Builds the one model call that audits a draft and starts it. stream prepares an audit without
 * verdicts and a request from the same input, then hands the audit and the reply's events to the
 * parser that fills in the verdicts. The selection of requirements is worked out anew wherever it
 * is needed; it depends on the checklist alone, so the audit, the token limit and the user message
 * agree on it. Instructions and brief go into system blocks marked for caching, while the
 * requirement list, the chain and the numbered paper go into the user message.
 */
#include "brief/engine/RequirementsAuditService.h"

#include "brief/engine/RequirementsAuditPartial.h"
#include "core/Text.h"
#include "llm/LLMClient.h"
#include "llm/PartialStream.h"
#include "papercheck/core/PaperOutline.h"

#include <QRegularExpression>
#include <algorithm>

namespace scrivet {

using namespace Qt::StringLiterals;

namespace {

const QString model = u"claude-opus-4-7"_s;
constexpr qint64 baseTokens = 800;
constexpr qint64 tokensPerRequirement = 60;
constexpr qint64 tokensPerLink = 40;
constexpr qint64 tokenCeiling = 12000;

AnthropicContentBlock::CacheControl ephemeral(std::optional<QString> ttl)
{
    return {u"ephemeral"_s, std::move(ttl)};
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

} // namespace

std::unique_ptr<PartialStream<RequirementsAuditPartial>>
RequirementsAuditService::stream(const Request &request, const QDateTime &createdAt) const
{
    return RequirementsAudit::streamPartials(preparedAudit(request, createdAt),
                                             llmClient->streamMessage(makeRequest(request)));
}

RequirementsAudit RequirementsAuditService::preparedAudit(const Request &request, const QDateTime &createdAt)
{
    RequirementsAudit::Selection selection = RequirementsAudit::selectRequirements(request.checklist);
    RequirementsAudit audit;
    audit.requirements = std::move(selection.requirements);
    audit.chain = request.checklist.traceabilityChain;
    audit.createdAt = createdAt;
    audit.draftBodyHash = RequirementsAudit::hashBody(request.body);
    // Left empty when nothing was skipped, so a count is present only for an audit that really
    // left requirements out.
    if (selection.skipped > 0)
        audit.skippedRequirementCount = selection.skipped;
    return audit;
}

qint64 RequirementsAuditService::maxTokens(qsizetype requirementCount, qsizetype chainSteps)
{
    // A chain of n steps has n - 1 links, and the floor of zero covers an empty chain. Ten
    // requirements and four steps give 800 + 600 + 120 = 1520 tokens; with 60 requirements it
    // takes more than 190 links before the ceiling cuts in.
    const qint64 links = std::max<qint64>(chainSteps - 1, 0);
    return std::min(baseTokens + tokensPerRequirement * requirementCount + tokensPerLink * links, tokenCeiling);
}

AnthropicRequest RequirementsAuditService::makeRequest(const Request &request)
{
    // Counts the selected requirements rather than the whole checklist, so the token limit fits
    // the verdicts the user message asks for.
    const qsizetype sent = RequirementsAudit::selectRequirements(request.checklist).requirements.size();
    std::vector<AnthropicContentBlock> system;
    const std::optional<QString> brief = briefBlock(request.briefText);
    // Both blocks get the same cache lifetime: an hour when there is a brief to keep, otherwise
    // none is named and the service's default applies.
    const std::optional<QString> ttl = brief ? std::optional<QString>(u"1h"_s) : std::nullopt;
    // Caching works on a prefix of the request, so the fixed instructions come first and the brief
    // after them; a changed brief then leaves the cached instructions usable.
    system.push_back(AnthropicContentBlock::textBlock(auditPrompt(), ephemeral(ttl)));
    if (brief)
        system.push_back(AnthropicContentBlock::textBlock(*brief, ephemeral(ttl)));
    AnthropicRequest built(model, maxTokens(sent, request.checklist.traceabilityChain.size()), std::move(system),
                           {AnthropicMessage::userText(userMessage(request))});
    built.stream = true;
    return built;
}

// The element names, attribute names and status words in this text must stay in step with what the
// stream reader parses, since a verdict with an unknown status or a missing id is dropped. The
// text takes nothing from the request, so it is the same for each call, as caching needs.
const QString &RequirementsAuditService::auditPrompt()
{
    static const QString prompt =
        QStringList{
            u"You audit an academic paper against the requirements of its assignment. You are not grading it and not "
            u"critiquing the prose. For each requirement you decide whether the paper does what the requirement "
            u"asks, and for each link of the traceability chain you decide whether the paper connects the two "
            u"ideas."_s,
            QString(),
            u"The paper is given with a [\u00B6N] marker before each paragraph, numbered from 0. Headings and note "
            u"texts are paragraphs too; a note text starts with [^n]:."_s,
            QString(),
            u"Requirement status \u2014 exactly one of:"_s,
            u"- met: the paper plainly does this; a grader would find it without hunting."_s,
            u"- thin: the paper gestures at it but a grader could reasonably mark it short \u2014 asserted without "
            u"support, buried, partial, or present only in a note when the requirement is about the argument "
            u"itself."_s,
            u"- missing: the paper does not do it."_s,
            QString(),
            u"Link status \u2014 exactly one of:"_s,
            u"- explicit: the paper states the connection from the first idea to the second in so many words."_s,
            u"- inferred: both ideas are present and a careful reader can connect them, but the paper never says how "
            u"one leads to the other."_s,
            u"- missing: one of the ideas is absent, or nothing connects them."_s,
            QString(),
            u"Calibration:"_s,
            u"- Judge what is on the page, not what the writer probably meant."_s,
            u"- Do not mark met to be kind or missing to seem rigorous. Two audits of the same unchanged paper must "
            u"give the same statuses."_s,
            u"- Use the brief's own terms when the brief defines them."_s,
            QString(),
            u"Output \u2014 emit only these elements, one per line, nothing before, between, or after them:"_s,
            QString(),
            u"<requirement id=\"ID\" status=\"met|thin|missing\" paragraphs=\"N, N\">One line: where the paper does "
            u"it, or what is absent.</requirement>"_s,
            QString(),
            u"<link from=\"FROM\" to=\"TO\" status=\"explicit|inferred|missing\" paragraphs=\"N, N\">One line: the "
            u"sentence or move that connects them, or the gap.</link>"_s,
            QString(),
            u"Rules:"_s,
            u"- One <requirement> for every requirement listed, in the order listed, using its id exactly."_s,
            u"- Then one <link> for every consecutive pair in the chain, in order, copying FROM and TO exactly as "
            u"listed."_s,
            u"- paragraphs lists the \u00B6 numbers that carry the evidence, most important first, at most four. "
            u"Write paragraphs=\"\" when there are none."_s,
            u"- Each reason is one sentence of at most 25 words. Do not quote more than a few words."_s,
            u"- Do not wrap the elements in any other tag, and do not use the characters < or > inside a reason."_s,
        }
            .join(u'\n');
    return prompt;
}

std::optional<QString> RequirementsAuditService::briefBlock(const std::optional<QString> &briefText)
{
    if (text::isMissing(briefText))
        return std::nullopt;
    return u"The assignment brief (guidance, rubric, and any reference material the writer attached). Read "
           u"requirements in its terms.\n\n<brief>\n"_s +
        text::trimmed(*briefText) + u"\n</brief>"_s;
}

// Lists the requirements, then the chain, then the paper. An empty list or chain is replaced by a
// sentence telling the model to emit no such elements, so their absence is stated rather than left
// to be guessed.
QString RequirementsAuditService::userMessage(const Request &request)
{
    QStringList lines;
    const RequirementsAudit::Selection selection = RequirementsAudit::selectRequirements(request.checklist);
    if (selection.requirements.empty()) {
        lines.append(u"Requirements: none. Emit no <requirement> elements."_s);
    } else {
        lines.append(u"Requirements (id \u00B7 group \u00B7 text):"_s);
        for (const BriefChecklist::Requirement &requirement : selection.requirements) {
            // \v matches every vertical break; a CR LF pair is one break.
            static const QRegularExpression lineBreak(u"\\r\\n|\\v"_s, QRegularExpression::UseUnicodePropertiesOption);
            // The list gives one line to a requirement, so breaks inside its text become spaces:
            // "Use" and "five sources" on two lines turn into "Use five sources".
            QString text = requirement.text;
            text.replace(lineBreak, u" "_s);
            lines.append(u"- "_s + requirement.id + u" \u00B7 "_s + requirement.group + u" \u00B7 "_s + text);
        }
    }
    lines.append(QString());
    const QStringList &chain = request.checklist.traceabilityChain;
    // One step alone links to nothing, so it is treated like no chain at all; canAudit uses the
    // same threshold.
    if (chain.size() >= 2) {
        lines.append(u"Traceability chain, first to last:"_s);
        for (qsizetype i = 0; i < chain.size(); ++i)
            lines.append(QString::number(i + 1) + u". "_s + chain.at(i));
        lines.append(QString());
        lines.append(u"Links to audit:"_s);
        // Spells out neighbouring steps as from and to, so the model can copy them and its
        // verdicts can be matched to the chain; three steps give two lines.
        for (qsizetype i = 1; i < chain.size(); ++i)
            lines.append(u"- from="_s + quoted(chain.at(i - 1)) + u" to="_s + quoted(chain.at(i)));
    } else {
        lines.append(u"Traceability chain: none. Emit no <link> elements."_s);
    }
    lines.append(QString());
    lines.append(u"Paper:"_s);
    lines.append(u"\"\"\""_s);
    lines.append(numberedPaper(request.body));
    lines.append(u"\"\"\""_s);
    return lines.join(u'\n');
}

QString RequirementsAuditService::numberedPaper(const QString &body)
{
    // The outline's own split, so a "[¶N]" the model cites is the paragraph
    // the paper checks and the panels call N.
    const QStringList found = PaperOutline::splitParagraphs(body);
    // Two paragraphs A and B come out as "[¶0] A" and "[¶1] B" with an empty line between them.
    QStringList numbered;
    numbered.reserve(found.size());
    for (qsizetype i = 0; i < found.size(); ++i)
        numbered.append(u"[\u00B6"_s + QString::number(i) + u"] "_s + found.at(i));
    return numbered.join(u"\n\n"_s);
}

bool RequirementsAuditService::canAudit(const BriefChecklist &checklist)
{
    // Formatting requirements do not count, as they are never sent: a checklist of nothing else
    // can be audited only through a chain of two or more steps.
    const bool anyRequirement =
        std::any_of(checklist.requirements.begin(), checklist.requirements.end(),
                    [](const BriefChecklist::Requirement &requirement) { return !requirement.isFormatting; });
    return anyRequirement || checklist.traceabilityChain.size() >= 2;
}

} // namespace scrivet
