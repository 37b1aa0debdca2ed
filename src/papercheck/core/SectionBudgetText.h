#pragma once

#include "model/brief/BriefChecklist.h"

namespace scrivet::SectionBudgetText {

// A budget's own range as the writer reads it: "—", "under 300",
// "at least 1,500", "~400–600", "500"; numbers in the current locale's
// grouping.
QString rangeText(const BriefChecklist::SectionBudget &budget);

// The sentence shown for a budget that matched no part of the paper.
QString notFoundExplanation(const BriefChecklist::SectionBudget &budget);

} // namespace scrivet::SectionBudgetText
