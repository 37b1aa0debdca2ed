#include "workspace/WorkspaceTrash.h"

#include "app/PieceSideFiles.h"
#include "core/Preferences.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "store/Context.h"
#include "workspace/WorkspaceSave.h"
#include "workspace/WorkspaceStore.h"

namespace scrivet {

bool isAutoEmptyTrashEnabled(const Preferences &preferences)
{
    const QVariant value = preferences.value(QStringLiteral("autoEmptyTrash30Days"));
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // QSettings gives stored Booleans back as text.
    if (value.typeId() == QMetaType::QString && (value.toString() == u"true" || value.toString() == u"false"))
        return value.toString() == u"true";
    return true;
}

WorkspaceTrash::WorkspaceTrash(WorkspaceStore &store)
    : m_store(store)
{
}

bool WorkspaceTrash::isPastTrashWindow(const QDateTime &deletedAt, const QDateTime &now)
{
    return deletedAt.secsTo(now) >= trashWindow.count();
}

void WorkspaceTrash::deleteProject(Project &project)
{
    if (m_store.activeProject() == &project)
        m_store.setActiveProject(nullptr);
    if (const PieceSideFiles *sideFiles = m_store.sideFiles())
        sideFiles->deleteFor(project);
    m_store.modelContext().remove(&project);
}

void WorkspaceTrash::purgeExpiredTrash(const std::function<bool(const QDateTime &)> &isExpired)
{
    store::Context &context = m_store.modelContext();
    bool deletedPieces = false;
    for (Project *project : context.fetch<Project>()) {
        if (project->deletedAt() && isExpired(*project->deletedAt())) {
            deleteProject(*project);
            deletedPieces = true;
        }
    }
    if (deletedPieces)
        saveWorkspace(context, u"trash");

    bool deletedDrafts = false;
    for (Draft *draft : context.fetch<Draft>()) {
        if (draft->deletedAt() && isExpired(*draft->deletedAt())) {
            context.remove(draft);
            deletedDrafts = true;
        }
    }
    if (deletedDrafts)
        saveWorkspace(context, u"trash");
}

} // namespace scrivet
