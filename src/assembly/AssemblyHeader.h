#pragma once

#include "design/AlertSheet.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace scrivet {

class AssemblyViewModel;
class Project;
class ScaffoldingToggle;
class WorkspaceStore;

// Across the top of the Assembly room: the piece's writing type, title and
// room on the left; on the right the scaffolding toggle (which moves the
// piece on to Composition), Reshuffle (after a confirmation) and the concept
// brief.
class AssemblyHeader final : public QWidget {
    Q_OBJECT

public:
    AssemblyHeader(AssemblyViewModel &viewModel, Project &project, WorkspaceStore &workspace,
                   QWidget *parent = nullptr);

    ScaffoldingToggle *toggle() const { return m_toggle; }
    QAbstractButton *reshuffleButton() const { return m_reshuffle; }
    QAbstractButton *conceptBriefButton() const { return m_conceptBrief; }
    // The open reshuffle confirmation, if any.
    AlertSheet *confirmation() const { return m_confirmation; }

private:
    void refresh();
    void showConfirmation();

    AssemblyViewModel &m_viewModel;
    Project &m_project;
    QLabel *m_type;
    QLabel *m_title;
    ScaffoldingToggle *m_toggle;
    QAbstractButton *m_reshuffle;
    QAbstractButton *m_conceptBrief;
    QPointer<AlertSheet> m_confirmation;
};

} // namespace scrivet
