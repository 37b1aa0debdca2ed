#pragma once

#include "brief/engine/RequirementsAudit.h"
#include "papercheck/core/PaperCheckResult.h"

#include <QObject>
#include <QSet>
#include <optional>
#include <set>

namespace scrivet {

// The paper-check panel's state without widgets: the check it shows, the
// requirements audit beside it (growing while it streams), which parts are
// collapsed, and every header, summary and accessible name. The
// collapsed set starts empty each time a host makes a panel and is never
// stored; a part that drops out keeps its state for when it returns.
class PaperCheckPanelModel final : public QObject {
    Q_OBJECT

public:
    enum class Part { budgets, requirements, chain, submission, notes, support };

    // The line under the audit's parts: the failure of the last audit, or
    // the warning that the audit stopped before every row came back.
    struct ClosingLine {
        enum class Kind { failure, cutOff };
        Kind kind;
        QString text;
        friend bool operator==(const ClosingLine &, const ClosingLine &) = default;
    };

    explicit PaperCheckPanelModel(QObject *parent = nullptr);

    const PaperCheck::Result &check() const { return m_check; }
    // Notifies only when the result differs by value.
    void setCheck(const PaperCheck::Result &check);

    const std::optional<RequirementsAudit> &audit() const { return m_audit; }
    bool auditInProgress() const { return m_auditInProgress; }
    const std::optional<QString> &auditFailure() const { return m_auditFailure; }
    // Each notifies only on a change of value.
    void setAudit(const std::optional<RequirementsAudit> &audit);
    void setAuditInProgress(bool inProgress);
    void setAuditFailure(const std::optional<QString> &failure);

    // The parts shown now, in order: budgets when there are any; the
    // requirements when the audit has some, or while the first audit is
    // still on its way; the chain when the audit's has two steps or more;
    // "Before you submit" always; notes and support when they have rows.
    std::vector<Part> visibleParts() const;
    // The requirements whose verdict arrived or changed with the latest
    // audit, so their rows can fade the verdict in; emptied by any other
    // change of input.
    const QSet<QString> &arrivedVerdicts() const { return m_arrivedVerdicts; }
    // The requirements part waits for an audit that has not arrived yet.
    bool requirementsPending() const;
    static QString pendingText();
    // The audit's closing line; none while an audit runs or when the last
    // one finished whole.
    std::optional<ClosingLine> closingLine() const;
    // "Section budgets", "Requirements", "Traceability chain", "Before you
    // submit", "Note form", "Support map".
    static QString title(Part part);
    // The header's quiet count, such as "2 outside" or "clear"; none when the
    // part has nothing to count.
    std::optional<QString> summary(Part part) const;
    // The title, ", " and "collapsed" or "expanded".
    QString headerAccessibleName(Part part) const;

    bool isCollapsed(Part part) const { return m_collapsed.contains(part); }
    void toggle(Part part);

    // Passes a picked paragraph on to the host, unchanged.
    void selectParagraph(int paragraph);

    static QString noIssuesText();

Q_SIGNALS:
    void checkChanged();
    void auditChanged();
    void collapsedChanged(PaperCheckPanelModel::Part part);
    void paragraphSelected(int paragraph);

private:
    std::optional<QString> requirementsSummary() const;
    std::optional<QString> chainSummary() const;

    PaperCheck::Result m_check;
    std::optional<RequirementsAudit> m_audit;
    bool m_auditInProgress = false;
    std::optional<QString> m_auditFailure;
    QSet<QString> m_arrivedVerdicts;
    std::set<Part> m_collapsed;
};

} // namespace scrivet
