/*
 * Declares two collapsible panels, one for the paper check and one for the rubric levels. Each
 * pairs a DisclosureHeader with a body beneath it, keeps its own open or closed state and
 * announces changes by signal. A chosen paragraph goes back to the owner as an int through the
 * onSelectParagraph callback rather than by a signal. The paper check can be given new data at any
 * time through setInputs, while the rubric receives its lines and levels in its constructor.
 */
#pragma once

#include "brief/engine/RequirementsAudit.h"
#include "model/critique/CritiqueRubricLine.h"
#include "papercheck/core/PaperCheckResult.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace scrivet {

class DisclosureHeader;
class PaperCheckPanel;
class PaperCheckPanelModel;

// The paper check under its one-line summary, collapsible; the requirements
// audit joins it as it runs.
class PaperCheckSection final : public QWidget {
    Q_OBJECT

public:
    PaperCheckSection(std::function<void(int)> onSelectParagraph, bool collapsed, QWidget *parent = nullptr);
    // The check and the state of the audit arrive in one call. An audit still running, one that
    // failed and one that is simply absent are told apart by the flag and the two optionals.
    void setInputs(const PaperCheck::Result &check, const std::optional<RequirementsAudit> &audit, bool auditInProgress,
                   const std::optional<QString> &auditFailure);
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    DisclosureHeader *header() const { return m_header; }
    PaperCheckPanelModel *model() const { return m_model; }
    PaperCheckPanel *panel() const { return m_panel; }

signals:
    void collapsedToggled(bool collapsed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshHeader();

    PaperCheckPanelModel *m_model;
    DisclosureHeader *m_header;
    PaperCheckPanel *m_panel;
    bool m_collapsed;
};

// The rubric levels the reading estimated, with their evidence and a link
// to the paragraph it comes from.
class RubricPanel final : public QWidget {
    Q_OBJECT

public:
    RubricPanel(const QList<CritiqueRubricLine> &lines, const QStringList &levels, bool expanded,
                std::optional<QString> highlightedCriterion, std::function<void(int)> onSelectParagraph,
                bool canCollapse = true, QWidget *parent = nullptr);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    // An empty optional stands for no highlighted criterion.
    void setHighlightedCriterion(const std::optional<QString> &id);
    DisclosureHeader *header() const { return m_header; }
    QWidget *body() const { return m_body; }
    QList<QWidget *> rows() const { return m_rows; }

signals:
    void expandedToggled(bool expanded);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildRows();

    // Lines and levels have no setter, so a different reading needs a new panel; only the
    // expansion and the highlight change in place.
    QList<CritiqueRubricLine> m_lines;
    QStringList m_levels;
    bool m_expanded;
    std::optional<QString> m_highlighted;
    std::function<void(int)> m_onSelect;
    DisclosureHeader *m_header;
    QWidget *m_body;
    QVBoxLayout *m_rowsLayout;
    QList<QWidget *> m_rows;
};

} // namespace scrivet
