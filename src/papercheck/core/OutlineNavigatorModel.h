#pragma once

#include "papercheck/core/OutlineNavigator.h"

#include <QObject>

namespace scrivet {

// The outline's state without widgets: its rows, the paragraph the editor
// stands in and the findings counted per row. Setters notify only on change.
class OutlineNavigatorModel final : public QObject {
    Q_OBJECT

public:
    explicit OutlineNavigatorModel(QObject *parent = nullptr);

    const std::vector<OutlineNavigator::Row> &rows() const { return m_rows; }
    // The rows of a paper check's sections and budgets.
    void setSections(const std::vector<PaperCheck::OutlineEntry> &entries,
                     const std::vector<PaperCheck::BudgetStatus> &budgets);

    // Rows made elsewhere (a plain outline of a piece without a check).
    void setRows(std::vector<OutlineNavigator::Row> rows);

    std::optional<int> activeParagraph() const { return m_activeParagraph; }
    void setActiveParagraph(std::optional<int> paragraph);
    // The innermost row holding the active paragraph.
    std::optional<OutlineNavigator::Row> currentRow() const;
    // The current row's title for the outline pill; empty without one.
    QString currentTitle() const;

    // Counts the findings per row; 0 for a row without any.
    void setFindings(const std::vector<OutlineNavigator::FindingAnchor> &anchors, const QString &body);
    int findingCount(const OutlineNavigator::Row &row) const;

    // "2.1. Sampling, 420 words · within budget", with ", current" on the current row.
    QString accessibleName(const OutlineNavigator::Row &row) const;

    void selectRow(const OutlineNavigator::Row &row);

Q_SIGNALS:
    void rowsChanged();
    void currentRowChanged();
    void paragraphSelected(int paragraph);

private:
    std::vector<OutlineNavigator::Row> m_rows;
    std::optional<int> m_activeParagraph;
    std::map<int, int> m_findings;
};

} // namespace scrivet
