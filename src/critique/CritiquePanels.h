#pragma once

#include "brief/engine/RequirementsAudit.h"
#include "model/critique/CritiqueRubricLine.h"
#include "papercheck/core/PaperCheckResult.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace scrivet {

class BusyIndicator;
class PaperCheckPanel;
class PaperCheckPanelModel;

// The header of a critique panel: a turning chevron, the panel's name in
// ochre capitals, an italic subtitle and, while asked, a busy indicator.
class CritiquePanelHeader final : public QAbstractButton {
    Q_OBJECT

public:
    CritiquePanelHeader(const QString &label, const QString &name, QWidget *parent = nullptr);
    void setState(bool open, const QString &subtitle, bool busy);
    bool isOpen() const { return m_open; }
    QString subtitle() const { return m_subtitle; }
    BusyIndicator *busy() const { return m_busy; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_name;
    QString m_subtitle;
    bool m_open = false;
    BusyIndicator *m_busy;
};

// The paper check under its one-line summary, collapsible; the requirements
// audit joins it as it runs.
class PaperCheckSection final : public QWidget {
    Q_OBJECT

public:
    PaperCheckSection(std::function<void(int)> onSelectParagraph, bool collapsed, QWidget *parent = nullptr);
    void setInputs(const PaperCheck::Result &check, const std::optional<RequirementsAudit> &audit, bool auditInProgress,
                   const std::optional<QString> &auditFailure);
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    CritiquePanelHeader *header() const { return m_header; }
    PaperCheckPanelModel *model() const { return m_model; }
    PaperCheckPanel *panel() const { return m_panel; }

signals:
    void collapsedToggled(bool collapsed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshHeader();

    PaperCheckPanelModel *m_model;
    CritiquePanelHeader *m_header;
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
    void setHighlightedCriterion(const std::optional<QString> &id);
    CritiquePanelHeader *header() const { return m_header; }
    QWidget *body() const { return m_body; }
    QList<QWidget *> rows() const { return m_rows; }

signals:
    void expandedToggled(bool expanded);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildRows();

    QList<CritiqueRubricLine> m_lines;
    QStringList m_levels;
    bool m_expanded;
    std::optional<QString> m_highlighted;
    std::function<void(int)> m_onSelect;
    CritiquePanelHeader *m_header;
    QWidget *m_body;
    QVBoxLayout *m_rowsLayout;
    QList<QWidget *> m_rows;
};

} // namespace scrivet
