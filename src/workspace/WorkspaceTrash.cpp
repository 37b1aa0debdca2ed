/*
 * Restores pieces and drafts from the Trash and removes them for good. Restoring clears dates and
 * saves. Removal runs in two stages: deleteProject() and deleteDraft() take the object out of the
 * context and note its side files in a pending list, then one save writes the deletions. The
 * context's didSave signal leads to deleteSavedSideFiles(), which deletes files only for what that
 * save holds.
 */
#include "workspace/WorkspaceTrash.h"

#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "store/Context.h"
#include "workspace/BooleanPreference.h"
#include "workspace/PieceModelWork.h"
#include "workspace/WorkspaceSave.h"
#include "workspace/WorkspaceStore.h"

#include <utility>

namespace scrivet {

namespace {

constexpr qint64 msecsPerDay = 86'400'000;

} // namespace

bool isAutoEmptyTrashEnabled(const Preferences &preferences)
{
    return booleanPreference(preferences, QStringLiteral("autoEmptyTrash30Days"), true);
}

qint64 trashDaysRemaining(const QDateTime &trashedAt, const QDateTime &now)
{
    // Adding one millisecond less than a day before dividing rounds up: with 23 hours left,
    // 82,800,000 + 86,399,999 gives 1 day, and exactly one day left also gives 1.
    const qint64 remaining = std::chrono::milliseconds(WorkspaceTrash::trashWindow).count() - trashedAt.msecsTo(now);
    if (remaining <= 0)
        return 0;
    return (remaining + msecsPerDay - 1) / msecsPerDay;
}

WorkspaceTrash::WorkspaceTrash(WorkspaceStore &store) : m_store(store)
{
    // The handler captures this object, but the connection's context is the store, which outlives
    // it, so the destructor has to disconnect by hand.
    m_didSave = QObject::connect(&store.modelContext(), &store::Context::didSave, &store,
                                 [this](const store::ChangeSet &saved) { deleteSavedSideFiles(saved); });
}

WorkspaceTrash::~WorkspaceTrash()
{
    QObject::disconnect(m_didSave);
}

bool WorkspaceTrash::isPastTrashWindow(const QDateTime &deletedAt, const QDateTime &now)
{
    // The limit is inclusive: at exactly 2,592,000 seconds the item is past the window, the same
    // moment trashDaysRemaining() reaches 0.
    return deletedAt.secsTo(now) >= trashWindow.count();
}

bool WorkspaceTrash::hasLiveProject() const
{
    store::FetchRequest live;
    live.where.push_back(store::isNull(QStringLiteral("deletedAt")));
    live.limit = 1;
    return !m_store.modelContext().fetch<Project>(live).isEmpty();
}

// Any value but deletedAt clears archivedAt. An archived piece restored from the Trash therefore
// keeps its archivedAt.
void WorkspaceTrash::clearProjectDate(Project &project, ProjectDate date)
{
    (date == ProjectDate::deletedAt ? project.deletedAt : project.archivedAt).set(std::nullopt);
    project.updatedAt.set(m_store.clock().now());
    saveWorkspace(m_store.modelContext(), u"trash");
}

void WorkspaceTrash::restoreProject(Project &project)
{
    clearProjectDate(project, ProjectDate::deletedAt);
}

bool WorkspaceTrash::canRestoreDraft(const Draft &draft)
{
    // A piece that is merely in the Trash passes this test, as restoreDraft() brings it back along
    // with the draft.
    const Project *project = draft.project();
    return project && !project->isDeleted();
}

void WorkspaceTrash::restoreDraft(Draft &draft)
{
    if (!canRestoreDraft(draft))
        return;
    draft.deletedAt.set(std::nullopt);
    draft.updatedAt.set(m_store.clock().now());
    Project *project = draft.project();
    if (project->deletedAt())
        project->deletedAt.set(std::nullopt);
    project->updatedAt.set(m_store.clock().now());
    saveWorkspace(m_store.modelContext(), u"trash");
}

void WorkspaceTrash::deleteDraftPermanently(Draft &draft)
{
    deleteDraft(draft);
    saveDeletions();
}

void WorkspaceTrash::deleteProjectPermanently(Project &project)
{
    deleteProject(project);
    saveDeletions();
}

void WorkspaceTrash::emptyTrash()
{
    purgeExpiredTrash([](const QDateTime &) { return true; });
}

void WorkspaceTrash::purgeExpiredTrash(const std::function<bool(const QDateTime &)> &isExpired)
{
    store::Context &context = m_store.modelContext();
    store::FetchRequest trashed;
    trashed.where.push_back(store::isNotNull(QStringLiteral("deletedAt")));
    bool deleted = false;
    for (Project *project : context.fetch<Project>(trashed)) {
        // The fetch asked for a set deletedAt, so there is a value to dereference.
        if (isExpired(*project->deletedAt())) {
            deleteProject(*project);
            deleted = true;
        }
    }
    // Fetched after the pieces went, so the drafts of deleted pieces are gone.
    for (Draft *draft : context.fetch<Draft>(trashed)) {
        if (isExpired(*draft->deletedAt())) {
            deleteDraft(*draft);
            deleted = true;
        }
    }
    if (deleted)
        saveDeletions();
}

void WorkspaceTrash::openTrash()
{
    if (isAutoEmptyTrashEnabled(m_store.preferences())) {
        // Read once, so that every item is measured against the same moment.
        const QDateTime now = m_store.clock().now();
        purgeExpiredTrash([now](const QDateTime &deletedAt) { return isPastTrashWindow(deletedAt, now); });
    }
    m_store.setLocation(WorkspaceLocation::trash);
}

void WorkspaceTrash::deleteProject(Project &project)
{
    // Comes before the removal because clearing the active piece runs the pending edit flush,
    // which may still need the piece.
    if (Project *active = m_store.activeProject(); active && active->id() == project.id())
        m_store.setActiveProject(nullptr);
    m_store.pieceWork().cancelFor(project.id());
    // The owner is read from the piece, so this too has to happen before the removal.
    if (m_store.sideFiles())
        m_unsavedSideFiles.append(PieceSideFiles::ownerOf(project));
    m_store.modelContext().remove(&project);
}

void WorkspaceTrash::deleteDraft(Draft &draft)
{
    // The number is noted on the piece while the draft still exists: once v3 is gone, nothing else
    // would keep a later version from being called v3.
    if (Project *project = draft.project())
        project->noteDraftVersionGiven(draft.promptID(), draft.version());
    if (m_store.sideFiles()) {
        if (QList<QUuid> readings = PieceSideFiles::readingsOf(draft); !readings.isEmpty())
            m_unsavedDraftReadings.append({draft.id(), std::move(readings)});
    }
    m_store.modelContext().remove(&draft);
}

void WorkspaceTrash::saveDeletions()
{
    saveWorkspace(m_store.modelContext(), u"trash");
}

void WorkspaceTrash::deleteSavedSideFiles(const store::ChangeSet &saved)
{
    const PieceSideFiles *sideFiles = m_store.sideFiles();
    if (!sideFiles)
        return;
    if (!m_unsavedDraftReadings.isEmpty() && saved.contains<Draft>()) {
        QList<std::pair<QUuid, QList<QUuid>>> unsaved;
        // The list is emptied and rebuilt from what this save did not hold. If drafts A and B are
        // pending and only A is in the save, A's readings are deleted and B waits for a later
        // didSave.
        for (auto &entry : std::exchange(m_unsavedDraftReadings, {})) {
            if (saved.contains<Draft>(entry.first))
                sideFiles->deleteReadings(entry.second);
            else
                unsaved.append(std::move(entry));
        }
        m_unsavedDraftReadings = std::move(unsaved);
    }
    // This early return is possible only because the drafts were dealt with above.
    if (m_unsavedSideFiles.isEmpty() || !saved.contains<Project>())
        return;
    QList<PieceSideFiles::Owner> unsaved;
    for (const PieceSideFiles::Owner &owner : std::exchange(m_unsavedSideFiles, {})) {
        if (saved.contains<Project>(owner.projectID))
            sideFiles->deleteFor(owner);
        else
            unsaved.append(owner);
    }
    m_unsavedSideFiles = std::move(unsaved);
}

} // namespace scrivet
