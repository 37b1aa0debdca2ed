#pragma once
#include "brief/engine/RequirementsAudit.h"
#include "brief/engine/RubricStanding.h"
#include "model/brief/BriefChecklist.h"
#include "papercheck/core/BudgetStatus.h"
#include <QStringList>
#include <optional>
#include <vector>

namespace scrivet {

// What the brief overview shows, worked out from its inputs at once: the
// limit it measures, the paper's words, the budgets measured against the
// paper's sections (as chosen and as automatic matching finds them) and the
// headings a budget can be pinned to.
struct BriefOverviewFacts {
    struct Inputs {
        std::optional<BriefChecklist> checklist;
        std::optional<RubricStanding> standing;
        std::optional<QString> paperBody;
        std::optional<qint64> wordLimit;
        std::optional<RequirementsAudit> audit;
        bool auditIsCurrent = false;
        bool extractionRunning = false;
    };

    // The sections are shown (else the waiting or empty state).
    bool showsContent = false;
    std::optional<qint64> effectiveLimit;
    qint64 paperWords = 0;
    bool hasOutline = false;
    std::vector<PaperCheck::BudgetStatus> statuses;
    std::vector<PaperCheck::BudgetStatus> automaticStatuses;
    QStringList headingChoices;

    static BriefOverviewFacts make(const Inputs &inputs);

    // The status of a budget's row, and the section automatic matching finds.
    const PaperCheck::BudgetStatus *status(const QString &key) const;
    std::optional<QString> automaticTitle(const QString &key) const;

    static QString emptyTitle(bool extractionRunning);
    static QString emptyText(bool extractionRunning);
    // The note under the levels row, by freshness; empty for a current one.
    static QString freshnessNote(RubricStanding::Freshness freshness);
};

} // namespace scrivet
