#pragma once

#include "shell/core/ScreenContext.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class QMenu;

namespace scrivet {

class CompositionViewModel;
class Project;
class ScaffoldingToggle;

// The row across the top of the room: Discovery as step 1 (a way back),
// the piece's kind in progress as step 2 with the add-prompt crumb, and at
// the right the scaffolding switch for student work, the "More draft
// actions" menu and "Send to critique".
class CompositionHeader final : public QWidget {
    Q_OBJECT

public:
    CompositionHeader(const ScreenContext &context, Project &project, CompositionViewModel &viewModel,
                      QWidget *parent = nullptr);

    QAbstractButton *menuButton() const { return m_menuButton; }
    QAbstractButton *sendToCritiqueButton() const { return m_send; }
    ScaffoldingToggle *scaffoldingToggle() const { return m_scaffolding; }
    // The menu as it stands now, rebuilt from the view model.
    QMenu *buildMenu();

signals:
    // "Export to Word…" was chosen; the workbench commits and exports.
    void exportRequested();
    // The brief entry was chosen.
    void briefRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void scheduleRefresh();

    ScreenContext m_context;
    Project &m_project;
    CompositionViewModel &m_viewModel;
    QAbstractButton *m_menuButton;
    QAbstractButton *m_send;
    ScaffoldingToggle *m_scaffolding = nullptr;
    QLabel *m_stepTwo;
    bool m_refreshQueued = false;
};

} // namespace scrivet
