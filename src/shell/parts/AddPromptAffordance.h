#pragma once

#include "design/Popover.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QPlainTextEdit;

namespace scrivet {

class AddPromptFlow;
class WorkspaceStore;

// A host's "Add a prompt" button with its popover: a title, a line of
// explanation, a field for the pasted prompt, "Cancel" and "Add prompt".
// The text stays when the popover is closed by a click outside.
class AddPromptAffordance final : public QObject {
    Q_OBJECT

public:
    // Attaches to the host's button, which becomes the popover's anchor.
    AddPromptAffordance(WorkspaceStore &workspace, QAbstractButton *button);
    ~AddPromptAffordance() override;

    AddPromptFlow &flow() const { return *m_flow; }
    Popover *popover() const { return m_popover; }

private:
    void present();
    void build();

    QAbstractButton *m_button;
    AddPromptFlow *m_flow;
    QPointer<Popover> m_popover;
    QPlainTextEdit *m_field = nullptr;
    QAbstractButton *m_add = nullptr;
};

} // namespace scrivet
