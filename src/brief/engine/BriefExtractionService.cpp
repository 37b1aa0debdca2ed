#include "brief/engine/BriefExtractionService.h"

#include "brief/engine/XMLishScanner.h"
#include "core/Text.h"
#include "llm/LLMClient.h"
#include "llm/MappedFuture.h"

namespace scrivet {

namespace {

const QString extractionModel = QStringLiteral("claude-opus-4-7");
constexpr qint64 maxTokens = 4000;

} // namespace

QString BriefExtractionService::ExtractionError::description() const
{
    switch (m_kind) {
    case Kind::noChecklist:
        return QStringLiteral("Scrivet couldn't find limits, budgets, or criteria in this document.");
    case Kind::emptyText: return QStringLiteral("There's no text to read.");
    }
    return {};
}

QFuture<BriefChecklist> BriefExtractionService::extractChecklist(BriefRole role, const QString &title,
                                                                 const QString &text)
{
    if (text::isBlank(text))
        return QtFuture::makeExceptionalFuture<BriefChecklist>(
            std::make_exception_ptr(ExtractionError(ExtractionError::Kind::emptyText)));
    return mappedFuture(m_llmClient->sendMessage(makeRequest(role, title, text)), m_llmClient,
                        [role](const AnthropicResponse &response) {
                            const std::optional<BriefChecklist> parsed = parseChecklist(response.text());
                            if (!parsed)
                                throw ExtractionError(ExtractionError::Kind::noChecklist);
                            BriefChecklist filtered = filter(*parsed, role);
                            if (isEmpty(filtered))
                                throw ExtractionError(ExtractionError::Kind::noChecklist);
                            return filtered;
                        });
}

BriefChecklist BriefExtractionService::filter(const BriefChecklist &checklist, BriefRole role)
{
    return role == BriefRole::reference ? checklist.referenceContribution() : checklist;
}

QString BriefExtractionService::userMessage(BriefRole role, const QString &title, const QString &text)
{
    QString body = text;
    body.replace(u'\f', QStringLiteral("\n\n"));
    const QString closing = role == BriefRole::reference
        ? QStringLiteral("This is a reference document. Extract only its key terms, and its word limit if it "
                         "states one for the paper. Emit no requirement, budget, criterion, levels, chain, or "
                         "reader.")
        : QStringLiteral("Extract the checklist.");
    // Title and text are escaped so that a document holding "</document>" or
    // tags of the reply cannot change the request's structure.
    return QStringLiteral("Document role: ") + briefRoleLabel(role) + QStringLiteral("\nDocument title: ") +
        XMLishScanner::escapeText(title) + QStringLiteral("\n\n<document>\n") + XMLishScanner::escapeText(body) +
        QStringLiteral("\n</document>\n\n") + closing;
}

AnthropicRequest BriefExtractionService::makeRequest(BriefRole role, const QString &title, const QString &text)
{
    const AnthropicContentBlock system = AnthropicContentBlock::textBlock(
        systemPrompt(), AnthropicContentBlock::CacheControl{QStringLiteral("ephemeral"), std::nullopt});
    return AnthropicRequest(extractionModel, maxTokens, std::vector{system},
                            {AnthropicMessage::userText(userMessage(role, title, text))});
}

const QString &BriefExtractionService::systemPrompt()
{
    static const QString prompt =
        QStringList{
            QStringLiteral(
                "You read one document from a writer's assignment brief \u2014 an assignment prompt, a grading rubric "
                "or "
                "course guidance, or a reference text such as a course primer \u2014 and extract the structure a "
                "grader "
                "will hold the paper to. You do not evaluate anything. You copy what the document says into tags."),
            QString(),
            QStringLiteral(
                "Output exactly one <checklist> element and nothing else. Every child is optional: emit only "
                "what the document actually states. Do not invent limits, budgets, or criteria. Escape &, <, "
                "and > inside text as &amp;, &lt;, &gt;."),
            QString(),
            QStringLiteral("<checklist>"),
            QStringLiteral("  <word_limit scope=\"what the limit covers and excludes, in the document's "
                           "words\">3250</word_limit>"),
            QStringLiteral("  <budget key=\"opening\" title=\"Opening\" max=\"150\"/>"),
            QStringLiteral("  <budget key=\"1\" title=\"Analyze\" max=\"1000\" approximate=\"true\"/>"),
            QStringLiteral("  <budget key=\"1c\" parent=\"1\" title=\"Key Assumptions\" min=\"75\" max=\"100\"/>"),
            QStringLiteral("  <requirement group=\"Formatting\" formatting=\"true\">1.5 line spacing, 12-point type, "
                           "1-inch margins</requirement>"),
            QStringLiteral("  <requirement group=\"Self-check \u00b7 Ends\">Is the political aim a single "
                           "sentence?</requirement>"),
            QStringLiteral("  <criterion name=\"Written communication\" short=\"Written communication\" "
                           "weight=\"16.7\">"),
            QStringLiteral("    <top>descriptor for the highest level, verbatim where possible</top>"),
            QStringLiteral("    <expected>descriptor for the expected (passing) level, verbatim where "
                           "possible</expected>"),
            QStringLiteral("  </criterion>"),
            QStringLiteral("  <levels><level>Above</level><level>Meets+</level><level>Meets</level></levels>"),
            QStringLiteral("  <chain><link>National interest</link><link>Threat</link></chain>"),
            QStringLiteral("  <term name=\"assumption\">An unproven assertion treated as true.</term>"),
            QStringLiteral(
                "  <reader>The seminar's faculty member grades the paper against the course's strategy framework. They "
                "value a single integrated argument that traces each objective back to the interest it serves, and "
                "they "
                "mark down summary that doesn't advance the argument.</reader>"),
            QStringLiteral("</checklist>"),
            QString(),
            QStringLiteral("Rules:"),
            QStringLiteral(
                "- word_limit: the maximum word count as a plain integer. Put what it counts and excludes in "
                "scope."),
            QStringLiteral(
                "- budget: one per section or sub-part the document gives a length for. key is the section's number "
                "only when the document itself prints that number for that section (\"1\", \"2\", \"3 & 4\", \"5\", or "
                "\"1c\" when the document writes \"1c\"). Never number a sub-part yourself: when the document lists "
                "sub-parts without numbers, the sub-part's key is its lowercased name (\"key assumptions\", \"problem "
                "statement\"), not a letter you infer from its position. Use \"opening\" for an introduction that "
                "comes "
                "before the first numbered section, and the lowercased section name when the section has no printed "
                "number. parent is the key of the enclosing section when the budget is a sub-part counted inside it. A "
                "sub-part the document lists under a section (a theory of success under Ends, constraints under Means "
                "and Ways) is counted inside that section's budget and gets parent set, unless the document explicitly "
                "says its words come on top of the section's figure. min and max are integers; \"~1,000\" is "
                "max=\"1000\" approximate=\"true\"; \"under 150\" is max=\"150\"; \"75\u2013100\" is min=\"75\" "
                "max=\"100\"; a single approximate figure such as \"about 150\" is max=\"150\" approximate=\"true\"."),
            QStringLiteral(
                "- requirement: the brief's explicit checklist or self-check questions, each as its own requirement, "
                "and its governing requirements (the overall task, the word limit's terms, required parts, the "
                "citation "
                "style, formatting). Do not emit template or content bullets that describe what a section should "
                "contain when they restate a self-check question; the self-check question is the requirement. Emit "
                "each requirement once, even when the document repeats it. Aim for no more than 40 requirements that "
                "are not formatting. group names where it sits in the document (\"Governing requirement\", "
                "\"Formatting\", \"Self-check \u00b7 Analyze\"). formatting=\"true\" for anything about the file's "
                "appearance or apparatus (spacing, type, margins, cover sheet, forms) rather than the argument."),
            QStringLiteral(
                "- criterion: one per rubric criterion, in the document's order. weight is its share of the grade as a "
                "percentage when stated or when criteria are stated to be equally weighted (six equal criteria \u2192 "
                "16.7). short is a two- or three-word label for the criterion, a noun phrase without a leading verb "
                "(\"Assess the strategic environment\" \u2192 \"Strategic environment\", \"Apply the profession of "
                "arms\" \u2192 \"Profession of arms\")."),
            QStringLiteral("- levels: the rubric's performance levels from best to worst, exactly as named."),
            QStringLiteral("- chain: an ordered chain of elements the paper must connect (for example a traceability "
                           "chain from interests to ways and means), first to last. Omit when the document has none."),
            QStringLiteral("- term: key terms the document defines, from a glossary or from explicit definitions. Keep "
                           "each definition to one or two sentences. Include at most 60 terms, preferring the terms a "
                           "paper on this subject must use correctly."),
            QStringLiteral(
                "- reader: who reads and grades the paper and what they value, in two to four plain sentences drawn "
                "from what the assignment and rubric say (who the grader is, what earns the top level, what they "
                "penalize). Describe the reader; do not grade. Omit it when the document says nothing about who grades "
                "or what they value."),
            QStringLiteral(
                "- A reference document (role Reference: a course primer, a textbook, a style guide) explains a "
                "subject "
                "or a process; it is not the assignment. From a reference emit only term elements, and word_limit only "
                "if it states a limit for this paper. Never turn a reference's own process steps, chapter structure, "
                "or "
                "advice into requirements, budgets, criteria, levels, or a chain."),
        }
            .join(u'\n');
    return prompt;
}

} // namespace scrivet
