/*
 * Turns a project's prompts into numbered sidebar rows and makes a chosen prompt the active one.
 * The rows are rebuilt from the store at each call, and the changed signal tells observers to
 * fetch them again. Selecting also moves the workspace to the prompt's phase. The static functions
 * give the labels, colours and titles.
 */
#include "shell/core/PromptSidebarModel.h"

#include "shell/core/LineClamp.h"

#include "core/Text.h"
#include "design/core/Palette.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceStore.h"

namespace scrivet {

PromptSidebarModel::PromptSidebarModel(WorkspaceStore &workspace, Project &project, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_projectID(project.id())
    , m_statuses(workspace.modelContext())
{
    connect(&workspace, &WorkspaceStore::activePromptChanged, this, &PromptSidebarModel::changed);
    // Not limited to this project: changes to other objects in the context also emit changed.
    connect(&workspace.modelContext(), &store::Context::objectsChanged, this, &PromptSidebarModel::changed);
}

Project *PromptSidebarModel::project() const
{
    return m_workspace.modelContext().object<Project>(m_projectID);
}

std::vector<PromptSidebarModel::Row> PromptSidebarModel::rows()
{
    std::vector<Row> rows;
    const Project *piece = project();
    // A project that can no longer be found gives an empty list.
    if (!piece)
        return rows;
    const Prompt *active = m_workspace.activePrompt();
    const QList<Prompt *> prompts = piece->orderedPrompts();
    rows.reserve(prompts.size());
    int number = 0;
    for (Prompt *prompt : prompts) {
        // The number is the prompt's place in the order, counted from 1, so it shifts when prompts
        // are reordered or removed.
        ++number;
        // The active prompt is matched by id, and with none active no row is marked.
        rows.push_back({prompt, prompt->id(), number, QStringLiteral("PROMPT %1").arg(number), titleOf(*prompt),
                        m_statuses.status(*prompt), active && active->id() == prompt->id()});
    }
    return rows;
}

void PromptSidebarModel::select(Prompt &prompt)
{
    m_workspace.setActivePrompt(&prompt);
    // Takes the phase from the prompt itself, as AddPromptFlow::add() does, so the room shown fits
    // the prompt selected.
    m_workspace.phaseCoordinator().transition(phaseOrDiscovery(prompt.currentPhaseRaw()), m_workspace.clock().now());
}

void PromptSidebarModel::select(const QUuid &promptID)
{
    // An id that matches no prompt of this project, or a project that is gone, leaves the
    // selection as it is.
    if (Project *piece = project())
        if (Prompt *prompt = piece->promptWithID(promptID))
            select(*prompt);
}

QString PromptSidebarModel::statusLabel(PromptStatus status)
{
    switch (status) {
    case PromptStatus::notStarted: return QStringLiteral("Not started");
    case PromptStatus::inDiscovery: return QStringLiteral("In Discovery");
    case PromptStatus::drafted: return QStringLiteral("Drafted");
    // Final is handled by the return after the switch, here and in statusColor().
    case PromptStatus::final: break;
    }
    return QStringLiteral("Final");
}

QColor PromptSidebarModel::statusColor(PromptStatus status)
{
    switch (status) {
    case PromptStatus::notStarted: return Palette::inkMuted();
    case PromptStatus::inDiscovery: return Palette::accent();
    case PromptStatus::drafted: return Palette::ochre();
    case PromptStatus::final: break;
    }
    return Palette::accentDeep();
}

QString PromptSidebarModel::titleShown(const QString &title, const QFont &font, qreal width)
{
    // At most two lines; a longer title is cut and ends in an ellipsis.
    return LineClamp::clamp(title, font, width, 2, QStringLiteral("\u2026"));
}

QString PromptSidebarModel::titleOf(const Prompt &prompt)
{
    const QString title = text::trimmed(prompt.text());
    return title.isEmpty() ? QStringLiteral("Untitled prompt") : title;
}

} // namespace scrivet
