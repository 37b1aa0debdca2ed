/*
 * Keeps the popover's text and open state, and turns the text into the active prompt of the
 * workspace. Both values change through setters that emit only when the value differs, so repeated
 * calls cause no extra signals.
 */
#include "shell/core/AddPromptFlow.h"

#include "core/Text.h"
#include "model/project/Prompt.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceStore.h"

namespace scrivet {

AddPromptFlow::AddPromptFlow(WorkspaceStore &workspace, QObject *parent) : QObject(parent), m_workspace(workspace)
{
}

void AddPromptFlow::setDraft(const QString &draft)
{
    if (m_draft == draft)
        return;
    m_draft = draft;
    emit draftChanged();
}

bool AddPromptFlow::canAdd() const
{
    return !text::trimmed(m_draft).isEmpty();
}

void AddPromptFlow::open()
{
    setPresented(true);
}

void AddPromptFlow::add()
{
    const QString trimmed = text::trimmed(m_draft);
    if (trimmed.isEmpty())
        return;
    // Without a new prompt the active prompt and phase stay as they are, but the text is still
    // emptied and the popover closed below.
    if (Prompt *prompt = m_workspace.addPrompt(trimmed)) {
        m_workspace.setActivePrompt(prompt);
        // Moves the room to the new prompt's own phase, so the two agree.
        m_workspace.phaseCoordinator().transition(phaseOrDiscovery(prompt->currentPhaseRaw()),
                                                  m_workspace.clock().now());
    }
    setDraft(QString());
    setPresented(false);
}

void AddPromptFlow::cancel()
{
    setDraft(QString());
    setPresented(false);
}

void AddPromptFlow::dismiss()
{
    setPresented(false);
}

void AddPromptFlow::setPresented(bool presented)
{
    if (m_isPresented == presented)
        return;
    m_isPresented = presented;
    emit isPresentedChanged();
}

} // namespace scrivet
