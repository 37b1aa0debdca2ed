#pragma once

#include "papercheck/core/BudgetStatus.h"
#include "papercheck/core/NoteFlag.h"
#include "papercheck/core/OutlineEntry.h"
#include "papercheck/core/SectionSupport.h"
#include "papercheck/core/SubmissionIssue.h"
#include "papercheck/core/WordCount.h"

#include <vector>

namespace scrivet::PaperCheck {

// Everything one check found; compared whole so callers can skip needless
// updates.
struct Result {
    WordCount wordCount;
    std::vector<BudgetStatus> budgets;
    std::vector<SubmissionIssue> submissionIssues;
    std::vector<NoteFlag> noteFlags;
    std::vector<SectionSupport> support;
    std::vector<OutlineEntry> sections;

    friend bool operator==(const Result &, const Result &) = default;
};

} // namespace scrivet::PaperCheck
