#pragma once

#include "papercheck/core/PaperCheckResult.h"
#include "papercheck/core/PaperOutline.h"

#include <optional>

namespace scrivet::PaperCheck {

// The model-free check of an academic paper against its brief and a word
// limit. Pure: the same inputs give the same result on any thread.
Result run(const QString &body, const std::optional<BriefChecklist> &checklist, std::optional<qint64> wordLimit);

// One status per budget, in the list's order; budgets without a parent are
// matched first so that children can prefer sections inside their parent.
std::vector<BudgetStatus> budgetStatuses(const std::vector<BriefChecklist::SectionBudget> &budgets,
                                         const PaperOutline &outline);

// One entry per section of the outline, in outline order.
std::vector<OutlineEntry> outlineEntries(const PaperOutline &outline);

// The display labels of the sections, each once, at its first place: the
// texts a budget can be pinned to.
QStringList headingChoices(const PaperOutline &outline);

// How far two titles share their words: 0 to 1.
double titleSimilarity(const QString &a, const QString &b);

// Placeholders left in any block, bracketed ones before bare ones per block.
std::vector<SubmissionIssue> placeholderIssues(const PaperOutline &outline);

// Gaps, repeats, order breaks and format differences of numbered and
// lettered headings and run-in labels.
std::vector<SubmissionIssue> headingNumberingIssues(const PaperOutline &outline);

// Notes referenced or defined twice, markers without text, texts without a
// marker, and note numbers that skip.
std::vector<SubmissionIssue> noteIssues(const PaperOutline &outline);

// The opening's support, then each heading section's, over its own
// paragraphs (not its sub-sections').
std::vector<SectionSupport> sectionSupport(const PaperOutline &outline);

} // namespace scrivet::PaperCheck
