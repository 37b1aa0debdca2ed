#pragma once

#include <QDateTime>
#include <chrono>
#include <functional>

namespace scrivet {

class Preferences;
class Project;
class WorkspaceStore;

// Whether trashed items are removed once they have been in the Trash for the
// whole window: preference "autoEmptyTrash30Days", on when absent or not a
// Boolean.
bool isAutoEmptyTrashEnabled(const Preferences &preferences);

// The store's side of the Trash: removing expired pieces and drafts for good.
class WorkspaceTrash {
public:
    static constexpr std::chrono::seconds trashWindow{2'592'000}; // 30 days

    explicit WorkspaceTrash(WorkspaceStore &store);

    // At least the whole window lies between `deletedAt` and `now`.
    static bool isPastTrashWindow(const QDateTime &deletedAt, const QDateTime &now);

    // Deletes for good every trashed piece, then every trashed draft, for
    // which `isExpired` holds of its deletedAt. A piece that is active is made
    // inactive first (the editor's text is committed); a deleted piece's side
    // files go with it.
    void purgeExpiredTrash(const std::function<bool(const QDateTime &deletedAt)> &isExpired);

private:
    void deleteProject(Project &project);

    WorkspaceStore &m_store;
};

} // namespace scrivet
