#pragma once

#include "papercheck/core/PaperCheckResult.h"

#include <QObject>
#include <optional>
#include <set>

namespace scrivet {

// The paper-check panel's state without widgets: the check it shows, which
// parts are collapsed, and every header, summary and accessible name. The
// collapsed set starts empty each time a host makes a panel and is never
// stored; a part that drops out keeps its state for when it returns.
class PaperCheckPanelModel final : public QObject {
    Q_OBJECT

public:
    enum class Part { budgets, submission, notes, support };

    explicit PaperCheckPanelModel(QObject *parent = nullptr);

    const PaperCheck::Result &check() const { return m_check; }
    // Notifies only when the result differs by value.
    void setCheck(const PaperCheck::Result &check);

    // The parts shown now, in order: budgets when there are any, "Before you
    // submit" always, notes and support when they have rows.
    std::vector<Part> visibleParts() const;
    // "Section budgets", "Before you submit", "Note form", "Support map".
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
    void collapsedChanged(PaperCheckPanelModel::Part part);
    void paragraphSelected(int paragraph);

private:
    PaperCheck::Result m_check;
    std::set<Part> m_collapsed;
};

} // namespace scrivet
