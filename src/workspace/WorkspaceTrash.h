#pragma once

#include "app/PieceSideFiles.h"
#include "workspace/ProjectDate.h"

#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <chrono>
#include <functional>

namespace scrivet {

class Draft;
class Preferences;
class Project;
class WorkspaceStore;

namespace store {
class ChangeSet;
}

// Whether trashed items are removed once they have been in the Trash for the
// whole window: preference "autoEmptyTrash30Days", read strictly
// (booleanPreference), on when it holds no Boolean.
bool isAutoEmptyTrashEnabled(const Preferences &preferences);

// Whole days, rounded up, until an item trashed at `trashedAt` is past the
// Trash window at `now`; 0 once it is.
qint64 trashDaysRemaining(const QDateTime &trashedAt, const QDateTime &now);

// The store's side of the Trash: restoring trashed pieces and drafts and
// removing them for good. A piece is in the Trash while its deletedAt is set;
// a draft also on its own, by its own deletedAt.
//
// Everything removed for good in one call is saved in one transaction. The
// model work still running for a piece removed for good is cancelled, and its
// side files are deleted once a save has written its deletion (a failed save
// keeps both the deletion and the files pending for the next save).
class WorkspaceTrash {
public:
    static constexpr std::chrono::seconds trashWindow{2'592'000}; // 30 days

    explicit WorkspaceTrash(WorkspaceStore &store);
    ~WorkspaceTrash();
    WorkspaceTrash(const WorkspaceTrash &) = delete;
    WorkspaceTrash &operator=(const WorkspaceTrash &) = delete;

    // At least the whole window lies between `deletedAt` and `now`.
    static bool isPastTrashWindow(const QDateTime &deletedAt, const QDateTime &now);

    // At least one stored piece is not in the Trash (archived ones count).
    bool hasLiveProject() const;

    // Clears the date, stamps updatedAt and saves.
    void clearProjectDate(Project &project, ProjectDate date);
    void restoreProject(Project &project);

    // A trashed draft can go back only into a piece that still exists; one
    // whose piece is gone can only be deleted for good.
    static bool canRestoreDraft(const Draft &draft);
    // Brings the draft back, and its piece when that is in the Trash, and
    // stamps both. A draft that cannot be restored is left as it is.
    void restoreDraft(Draft &draft);
    // Deletes one trashed draft for good; its number is never given again.
    void deleteDraftPermanently(Draft &draft);

    // Deletes a piece and everything it owns for good. The active piece is
    // made inactive first (the editor's text is committed).
    void deleteProjectPermanently(Project &project);
    // Deletes every trashed piece and every trashed draft for good.
    void emptyTrash();
    // As emptyTrash(), for the pieces and drafts whose deletedAt `isExpired`
    // holds of.
    void purgeExpiredTrash(const std::function<bool(const QDateTime &deletedAt)> &isExpired);
    // The library's way into the Trash: purges what is past the window when
    // automatic emptying is on, then shows the Trash.
    void openTrash();

private:
    void deleteProject(Project &project);
    void deleteDraft(Draft &draft);
    void saveDeletions();
    void deleteSavedSideFiles(const store::ChangeSet &saved);

    WorkspaceStore &m_store;
    // Pieces deleted for good whose deletion is not saved yet.
    QList<PieceSideFiles::Owner> m_unsavedSideFiles;
    // Drafts deleted for good on their own, not saved yet, with the readings
    // whose record files go with them.
    QList<std::pair<QUuid, QList<QUuid>>> m_unsavedDraftReadings;
    QMetaObject::Connection m_didSave;
};

} // namespace scrivet
