/*
 * Keeps an outline's rows, active paragraph and finding counts together and signals when they
 * change. The current row is not stored: each query works it out from the rows and the active
 * paragraph. Finding counts are taken against the rows held at that moment, so rows must be set
 * before findings.
 */
#include "papercheck/core/OutlineNavigatorModel.h"

namespace scrivet {

OutlineNavigatorModel::OutlineNavigatorModel(QObject *parent) : QObject(parent)
{
}

void OutlineNavigatorModel::setSections(const std::vector<PaperCheck::OutlineEntry> &entries,
                                        const std::vector<PaperCheck::BudgetStatus> &budgets)
{
    auto rows = OutlineNavigator::buildRows(entries, budgets);
    if (rows == m_rows)
        return;
    m_rows = std::move(rows);
    Q_EMIT rowsChanged();
}

void OutlineNavigatorModel::setRows(std::vector<OutlineNavigator::Row> rows)
{
    if (rows == m_rows)
        return;
    m_rows = std::move(rows);
    Q_EMIT rowsChanged();
}

void OutlineNavigatorModel::setActiveParagraph(std::optional<int> paragraph)
{
    if (paragraph == m_activeParagraph)
        return;
    // Read the old row before the member changes. Moving between two paragraphs of one row
    // therefore updates the paragraph without a signal.
    const auto before = currentRow();
    m_activeParagraph = paragraph;
    if (currentRow() != before)
        Q_EMIT currentRowChanged();
}

std::optional<OutlineNavigator::Row> OutlineNavigatorModel::currentRow() const
{
    return OutlineNavigator::currentRow(m_rows, m_activeParagraph);
}

QString OutlineNavigatorModel::currentTitle() const
{
    const auto row = currentRow();
    return row ? row->title : QString();
}

void OutlineNavigatorModel::setFindings(const std::vector<OutlineNavigator::FindingAnchor> &anchors,
                                        const QString &body)
{
    auto findings = OutlineNavigator::findingCounts(m_rows, anchors, body);
    if (findings == m_findings)
        return;
    m_findings = std::move(findings);
    Q_EMIT rowsChanged();
}

int OutlineNavigatorModel::findingCount(const OutlineNavigator::Row &row) const
{
    // Counts are keyed by the row's paragraph, not by its place in the list; find() also keeps a
    // miss from adding an entry.
    const auto found = m_findings.find(row.paragraph);
    return found == m_findings.end() ? 0 : found->second;
}

QString OutlineNavigatorModel::accessibleName(const OutlineNavigator::Row &row) const
{
    const auto current = currentRow();
    // Rows are told apart by paragraph here too, so a copy of a row is recognised as current.
    return row.title + QStringLiteral(", ") + row.wordsLabel() +
        (current && current->paragraph == row.paragraph ? QStringLiteral(", current") : QString());
}

void OutlineNavigatorModel::selectRow(const OutlineNavigator::Row &row)
{
    Q_EMIT paragraphSelected(row.paragraph);
}

} // namespace scrivet
