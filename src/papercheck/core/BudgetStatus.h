#pragma once

#include "model/brief/BriefChecklist.h"

#include <optional>

namespace scrivet::PaperCheck {

// How many words one section budget of the brief received, and where that
// stands against its effective bounds.
struct BudgetStatus {
    enum class Status { under, within, over, notFound };

    BriefChecklist::SectionBudget budget;
    Status status = Status::notFound;
    qint64 words = 0;
    qint64 delta = 0; // negative when under, positive when over
    std::optional<qint64> lowerBound;
    std::optional<qint64> upperBound;
    std::optional<QString> matchedTitle;
    std::optional<int> paragraph;
    bool nearEdge = false;

    static QString rawValue(Status status);

    friend bool operator==(const BudgetStatus &, const BudgetStatus &) = default;
};

} // namespace scrivet::PaperCheck
