#pragma once

#include <QWidget>

class QAbstractButton;

namespace scrivet {

class AddPromptAffordance;
class WorkspaceStore;

// The rooms' breadcrumb link to add a prompt: a middle dot and a small
// "+ Add prompt" that opens the add-prompt popover. Shown while the active
// piece has at most one prompt (or none is active); from the second prompt
// on the prompt sidebar takes over and the crumb hides itself.
class CrumbAddPromptButton final : public QWidget {
    Q_OBJECT

public:
    explicit CrumbAddPromptButton(WorkspaceStore &workspace, QWidget *parent = nullptr);

    // Whether the crumb is drawn for the store as it stands.
    static bool isShownFor(const WorkspaceStore &workspace);

    QAbstractButton *button() const { return m_button; }
    AddPromptAffordance &affordance() const { return *m_affordance; }

private:
    void refresh();

    WorkspaceStore &m_workspace;
    QAbstractButton *m_button;
    AddPromptAffordance *m_affordance;
};

} // namespace scrivet
