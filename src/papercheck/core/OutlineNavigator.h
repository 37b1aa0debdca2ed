#pragma once

#include "papercheck/core/BudgetStatus.h"
#include "papercheck/core/OutlineEntry.h"

#include <map>
#include <optional>
#include <vector>

namespace scrivet::OutlineNavigator {

// One section as the outline lists it.
struct Row {
    QString title;
    int paragraph = 0;
    int lastParagraph = 0;
    int depth = 0;
    qsizetype words = 0;
    bool isOpening = false;
    std::optional<PaperCheck::BudgetStatus> budget;

    // "1,240 words · 60 under", "1 word · within budget", "0 words".
    QString wordsLabel() const;

    friend bool operator==(const Row &, const Row &) = default;
};

// Where a critique finding points: a paragraph, a footnote, both or neither.
struct FindingAnchor {
    std::optional<int> paragraph;
    std::optional<int> note;

    friend bool operator==(const FindingAnchor &, const FindingAnchor &) = default;
};

// The rows of the outline with their nesting depth and measured budget; no
// rows when the paper has only an opening.
std::vector<Row> buildRows(const std::vector<PaperCheck::OutlineEntry> &entries,
                           const std::vector<PaperCheck::BudgetStatus> &budgets);

// The innermost row whose range holds the paragraph.
std::optional<Row> currentRow(const std::vector<Row> &rows, std::optional<int> paragraph);

// Findings per row, keyed by the row's first paragraph; a finding counts for
// every row around it. Rows without findings are absent.
std::map<int, int> findingCounts(const std::vector<Row> &rows, const std::vector<FindingAnchor> &anchors,
                                 const QString &body);

} // namespace scrivet::OutlineNavigator
