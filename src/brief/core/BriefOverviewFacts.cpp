/*
 * Turns one set of brief inputs into the values the overview shows. `make` settles the word limit,
 * counts the paper's words and measures the section budgets against the paper's outline twice,
 * with and without their pinned headings. The lookups by key read those two lists afterwards, and
 * the static functions pick wording by state.
 */
#include "brief/core/BriefOverviewFacts.h"

#include "brief/core/BriefWording.h"
#include "core/Text.h"
#include "papercheck/core/PaperCheck.h"
#include "papercheck/core/PaperOutline.h"
#include "word/markdown/DocxMarkdown.h"

namespace scrivet {

BriefOverviewFacts BriefOverviewFacts::make(const Inputs &inputs)
{
    BriefOverviewFacts facts;
    facts.showsContent = inputs.checklist && briefWording::hasContent(*inputs.checklist);
    // A limit in the inputs wins over the checklist's: 1500 there and 2000 in the checklist give
    // 1500. With neither, the limit stays empty, which is not the same as 0.
    facts.effectiveLimit =
        inputs.wordLimit ? inputs.wordLimit : (inputs.checklist ? inputs.checklist->wordLimit : std::nullopt);
    if (inputs.paperBody)
        facts.paperWords = DocxMarkdown::wordCount(*inputs.paperBody, true, true);
    // A blank paper has been counted above but gets no outline, so the heading choices and both
    // status lists stay empty.
    if (inputs.paperBody && !text::trimmed(*inputs.paperBody).isEmpty()) {
        const PaperOutline outline(*inputs.paperBody);
        facts.hasOutline = true;
        facts.headingChoices = PaperCheck::headingChoices(outline);
        if (inputs.checklist) {
            facts.statuses = PaperCheck::budgetStatuses(inputs.checklist->sectionBudgets, outline);
            // The pins are cleared on a copy because the first measurement needs them; the second
            // shows which section each budget gets without its pin.
            std::vector<BriefChecklist::SectionBudget> automatic = inputs.checklist->sectionBudgets;
            for (BriefChecklist::SectionBudget &budget : automatic)
                budget.matchedHeading.reset();
            facts.automaticStatuses = PaperCheck::budgetStatuses(automatic, outline);
        }
    }
    return facts;
}

// Returns a pointer into `statuses`, good only while these facts live and that list is unchanged;
// null when no budget has the key.
const PaperCheck::BudgetStatus *BriefOverviewFacts::status(const QString &key) const
{
    for (const PaperCheck::BudgetStatus &status : statuses) {
        if (status.budget.key == key)
            return &status;
    }
    return nullptr;
}

std::optional<QString> BriefOverviewFacts::automaticTitle(const QString &key) const
{
    for (const PaperCheck::BudgetStatus &status : automaticStatuses) {
        if (status.budget.key == key)
            return status.matchedTitle;
    }
    return std::nullopt;
}

QString BriefOverviewFacts::emptyTitle(bool extractionRunning)
{
    return extractionRunning ? QStringLiteral("Scrivet is reading the documents\u2026")
                             : QStringLiteral("Nothing to show yet");
}

QString BriefOverviewFacts::emptyText(bool extractionRunning)
{
    return extractionRunning
        ? QStringLiteral("Criteria, levels, section budgets, and the self-check appear here as soon as "
                         "they're pulled out.")
        : QStringLiteral("Add the assignment or the rubric (Word, PDF, text, or Markdown), or paste it. "
                         "Scrivet pulls out the criteria, levels, word limit, section budgets, and "
                         "self-check, and every reading measures the paper against them.");
}

QString BriefOverviewFacts::freshnessNote(RubricStanding::Freshness freshness)
{
    switch (freshness) {
    case RubricStanding::Freshness::noReading:
        return QStringLiteral("Run a reading to see where you stand. Each criterion then gets an estimated level "
                              "on this scale, never a grade.");
    case RubricStanding::Freshness::earlierDraft: return QStringLiteral("Levels are estimates from an earlier draft.");
    case RubricStanding::Freshness::current: break;
    }
    return {};
}

} // namespace scrivet
