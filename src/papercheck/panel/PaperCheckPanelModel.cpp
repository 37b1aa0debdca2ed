/*
 * Holds the inputs of the paper-check panel and derives its parts, headers and closing line from
 * them on each call, so no derived text can go stale. The setters ignore an equal value; otherwise
 * they store the new one, bring the set of arrived verdicts up to date and then signal. A view
 * reads the state back through the const methods after a signal. Collapsing is kept apart from the
 * inputs, so new results leave it as it is.
 */
#include "papercheck/panel/PaperCheckPanelModel.h"

namespace scrivet {

PaperCheckPanelModel::PaperCheckPanelModel(QObject *parent) : QObject(parent)
{
}

void PaperCheckPanelModel::setCheck(const PaperCheck::Result &check)
{
    if (check == m_check)
        return;
    m_check = check;
    // Without this, rows redrawn for the new check would still count their old verdicts as just
    // arrived.
    m_arrivedVerdicts.clear();
    Q_EMIT checkChanged();
}

void PaperCheckPanelModel::setAudit(const std::optional<RequirementsAudit> &audit)
{
    if (audit == m_audit)
        return;
    m_arrivedVerdicts.clear();
    if (audit) {
        for (const RequirementsAudit::Item &item : audit->items) {
            // Looks up the requirement's previous verdict in the audit still held. If A was met
            // and B thin, and now A, B and C are met, the set becomes B and C. With no audit
            // before, every item counts as arrived.
            const RequirementsAudit::Item *before = m_audit ? m_audit->item(item.id) : nullptr;
            if (!before || !(*before == item))
                m_arrivedVerdicts.insert(item.id);
        }
    }
    // Stored only after the loop, because the comparison above points into the old audit.
    m_audit = audit;
    Q_EMIT auditChanged();
}

void PaperCheckPanelModel::setAuditInProgress(bool inProgress)
{
    if (inProgress == m_auditInProgress)
        return;
    m_auditInProgress = inProgress;
    m_arrivedVerdicts.clear();
    Q_EMIT auditChanged();
}

void PaperCheckPanelModel::setAuditFailure(const std::optional<QString> &failure)
{
    if (failure == m_auditFailure)
        return;
    m_auditFailure = failure;
    m_arrivedVerdicts.clear();
    Q_EMIT auditChanged();
}

std::vector<PaperCheckPanelModel::Part> PaperCheckPanelModel::visibleParts() const
{
    std::vector<Part> parts;
    if (!m_check.budgets.empty())
        parts.push_back(Part::budgets);
    // The pending case keeps the part's place before there is an audit to list.
    if ((m_audit && !m_audit->requirements.empty()) || requirementsPending())
        parts.push_back(Part::requirements);
    // A single step has no neighbour to be linked with.
    if (m_audit && m_audit->chain.size() >= 2)
        parts.push_back(Part::chain);
    parts.push_back(Part::submission);
    if (!m_check.noteFlags.empty())
        parts.push_back(Part::notes);
    if (!m_check.support.empty())
        parts.push_back(Part::support);
    return parts;
}

bool PaperCheckPanelModel::requirementsPending() const
{
    // Narrower than m_auditInProgress: while a new run goes on over an audit still held, this is
    // false and the held rows stay in use.
    return !m_audit && m_auditInProgress;
}

QString PaperCheckPanelModel::pendingText()
{
    return QStringLiteral("Checking the paper against the brief…");
}

std::optional<PaperCheckPanelModel::ClosingLine> PaperCheckPanelModel::closingLine() const
{
    // The order decides the line: a running audit hides both messages, and a failure comes before
    // the cut-off warning when both apply.
    if (m_auditInProgress)
        return std::nullopt;
    if (m_auditFailure)
        return ClosingLine{ClosingLine::Kind::failure, *m_auditFailure};
    if (m_audit && !m_audit->isComplete)
        return ClosingLine{ClosingLine::Kind::cutOff,
                           QStringLiteral("The audit was cut off before every row came back. Run the reading "
                                          "again to finish it.")};
    return std::nullopt;
}

QString PaperCheckPanelModel::title(Part part)
{
    switch (part) {
    case Part::budgets: return QStringLiteral("Section budgets");
    case Part::requirements: return QStringLiteral("Requirements");
    case Part::chain: return QStringLiteral("Traceability chain");
    case Part::submission: return QStringLiteral("Before you submit");
    case Part::notes: return QStringLiteral("Note form");
    case Part::support: return QStringLiteral("Support map");
    }
    return {};
}

std::optional<QString> PaperCheckPanelModel::summary(Part part) const
{
    using Status = PaperCheck::BudgetStatus::Status;
    switch (part) {
    case Part::budgets: {
        // Under and over count alike, so one section of each among five gives "2 outside".
        const auto outside = std::count_if(m_check.budgets.begin(), m_check.budgets.end(), [](const auto &s) {
            return s.status == Status::under || s.status == Status::over;
        });
        return outside == 0 ? QStringLiteral("all within") : QString::number(outside) + QStringLiteral(" outside");
    }
    case Part::requirements: return requirementsSummary();
    case Part::chain: return chainSummary();
    case Part::submission:
        if (m_check.submissionIssues.empty())
            return QStringLiteral("clear");
        return QString::number(m_check.submissionIssues.size()) + QStringLiteral(" to look at");
    // Would read "0 to look at" without flags, but visibleParts leaves the part out then.
    case Part::notes: return QString::number(m_check.noteFlags.size()) + QStringLiteral(" to look at");
    case Part::support: {
        // Adds up paragraphs over all sections, not sections: two in one and one in another give
        // 3. The part can be visible with a total of zero, and its header then has no count.
        qsizetype unsupported = 0;
        for (const auto &section : m_check.support)
            unsupported += static_cast<qsizetype>(section.unsupported.size());
        if (unsupported == 0)
            return std::nullopt;
        return QString::number(unsupported) + QStringLiteral(" long ¶ without a note");
    }
    }
    return std::nullopt;
}

std::optional<QString> PaperCheckPanelModel::requirementsSummary() const
{
    if (!m_audit)
        return m_auditInProgress ? std::optional(QStringLiteral("checking…")) : std::nullopt;
    const auto items = static_cast<qint64>(m_audit->items.size());
    const auto requirements = static_cast<qint64>(m_audit->requirements.size());
    // Progress shows only while verdicts are still due, as in "5 of 12 checked". Once the items
    // have caught up, the tally appears even if the run has not been marked as ended.
    if (m_auditInProgress && items < requirements)
        return QStringLiteral("%1 of %2 checked").arg(QString::number(items), QString::number(requirements));
    const auto counts = m_audit->statusCounts();
    const auto count = [&counts](RequirementsAudit::Status status) {
        const auto found = counts.find(status);
        // A status that no item has may be absent from the map, and reads as 0.
        return QString::number(found == counts.end() ? 0 : found->second);
    };
    using Status = RequirementsAudit::Status;
    return QStringLiteral("%1 met · %2 thin · %3 missing")
        .arg(count(Status::met), count(Status::thin), count(Status::missing));
}

std::optional<QString> PaperCheckPanelModel::chainSummary() const
{
    if (!m_audit)
        return std::nullopt;
    const auto pairs = m_audit->chainPairs();
    qint64 links = 0;
    qint64 inferred = 0;
    qint64 missing = 0;
    for (const auto &[from, to] : pairs) {
        const RequirementsAudit::Link *link = m_audit->link(from, to);
        // A pair without a link is neither inferred nor missing. With three links for four pairs,
        // a running audit shows "3 of 4 links"; after the run only the statuses of those three are
        // counted.
        if (!link)
            continue;
        ++links;
        inferred += link->status == RequirementsAudit::LinkStatus::inferred ? 1 : 0;
        missing += link->status == RequirementsAudit::LinkStatus::missing ? 1 : 0;
    }
    if (m_auditInProgress && links < static_cast<qint64>(pairs.size()))
        return QStringLiteral("%1 of %2 links").arg(QString::number(links), QString::number(pairs.size()));
    return QStringLiteral("%1 inferred · %2 missing").arg(QString::number(inferred), QString::number(missing));
}

QString PaperCheckPanelModel::headerAccessibleName(Part part) const
{
    return title(part) + (isCollapsed(part) ? QStringLiteral(", collapsed") : QStringLiteral(", expanded"));
}

void PaperCheckPanelModel::toggle(Part part)
{
    if (m_collapsed.contains(part))
        m_collapsed.erase(part);
    else
        m_collapsed.insert(part);
    // Sent after the set has changed, so a slot that asks isCollapsed gets the new state.
    Q_EMIT collapsedChanged(part);
}

void PaperCheckPanelModel::selectParagraph(int paragraph)
{
    // Nothing is stored or compared, so picking the same paragraph twice signals twice.
    Q_EMIT paragraphSelected(paragraph);
}

QString PaperCheckPanelModel::noIssuesText()
{
    return QStringLiteral("No placeholders, numbering gaps, or note mismatches found.");
}

} // namespace scrivet
