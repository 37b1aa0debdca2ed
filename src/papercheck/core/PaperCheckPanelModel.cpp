/*
 * Turns the latest check result into the parts, titles and summaries a panel shows. Nothing
 * derived is cached: each query reads the stored result, so a view asks again after checkChanged.
 * Which parts are collapsed is kept apart from the result, and a new check leaves it alone.
 */
#include "papercheck/core/PaperCheckPanelModel.h"

namespace scrivet {

PaperCheckPanelModel::PaperCheckPanelModel(QObject *parent) : QObject(parent)
{
}

void PaperCheckPanelModel::setCheck(const PaperCheck::Result &check)
{
    if (check == m_check)
        return;
    m_check = check;
    Q_EMIT checkChanged();
}

std::vector<PaperCheckPanelModel::Part> PaperCheckPanelModel::visibleParts() const
{
    std::vector<Part> parts;
    if (!m_check.budgets.empty())
        parts.push_back(Part::budgets);
    parts.push_back(Part::submission);
    if (!m_check.noteFlags.empty())
        parts.push_back(Part::notes);
    if (!m_check.support.empty())
        parts.push_back(Part::support);
    return parts;
}

QString PaperCheckPanelModel::title(Part part)
{
    switch (part) {
    case Part::budgets: return QStringLiteral("Section budgets");
    case Part::submission: return QStringLiteral("Before you submit");
    case Part::notes: return QStringLiteral("Note form");
    case Part::support: return QStringLiteral("Support map");
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // about a newly added part.
    return {};
}

std::optional<QString> PaperCheckPanelModel::summary(Part part) const
{
    using Status = PaperCheck::BudgetStatus::Status;
    switch (part) {
    case Part::budgets: {
        // Counts budgets that are under or over; one that is merely near its edge is still within.
        const auto outside = std::count_if(m_check.budgets.begin(), m_check.budgets.end(), [](const auto &s) {
            return s.status == Status::under || s.status == Status::over;
        });
        return outside == 0 ? QStringLiteral("all within") : QString::number(outside) + QStringLiteral(" outside");
    }
    case Part::submission:
        if (m_check.submissionIssues.empty())
            return QStringLiteral("clear");
        return QString::number(m_check.submissionIssues.size()) + QStringLiteral(" to look at");
    // Zero needs no wording of its own, since visibleParts() leaves this part out when there are
    // no flags.
    case Part::notes: return QString::number(m_check.noteFlags.size()) + QStringLiteral(" to look at");
    case Part::support: {
        // Adds up paragraphs, not sections: two in one section and one in another read as 3. With
        // none, there is no summary at all instead of a zero.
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

// Reflects the state at the time of the call, so it has to be read again after collapsedChanged.
QString PaperCheckPanelModel::headerAccessibleName(Part part) const
{
    return title(part) + (isCollapsed(part) ? QStringLiteral(", collapsed") : QStringLiteral(", expanded"));
}

void PaperCheckPanelModel::toggle(Part part)
{
    // The set changes before the signal goes out, so a listener that calls isCollapsed() already
    // gets the new state.
    if (m_collapsed.contains(part))
        m_collapsed.erase(part);
    else
        m_collapsed.insert(part);
    Q_EMIT collapsedChanged(part);
}

void PaperCheckPanelModel::selectParagraph(int paragraph)
{
    Q_EMIT paragraphSelected(paragraph);
}

QString PaperCheckPanelModel::noIssuesText()
{
    return QStringLiteral("No placeholders, numbering gaps, or note mismatches found.");
}

} // namespace scrivet
