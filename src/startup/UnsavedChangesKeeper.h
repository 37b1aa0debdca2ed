#pragma once

#include "app/UnsavedTextFile.h"
#include "startup/UnsavedSnapshot.h"

#include <QFuture>
#include <QObject>
#include <optional>

namespace scrivet {

class WorkspaceStore;

// While saves fail (another program holding the store, a full disk), keeps
// what is unsaved in the file beside the store, so that a process killed
// during a long hold loses no more than one killed while saves succeed: the
// file is written as soon as a save fails and again at each failed retry,
// and removed once a save succeeds (the store then holds what it kept, or
// newer). What is unsaved is copied on the main thread and written on a
// worker, one write at a time, the newest waiting its turn; the removal
// waits for the write under way. Main thread only.
class UnsavedChangesKeeper final : public QObject {
    Q_OBJECT

public:
    UnsavedChangesKeeper(WorkspaceStore &workspace, UnsavedTextFile file, QObject *parent = nullptr);
    // Waits for the write under way.
    ~UnsavedChangesKeeper() override;

    // Waits for the write under way and the one waiting its turn. The
    // quit's own write comes after.
    void finish();

private:
    void keep(UnsavedSnapshot snapshot);
    void start(UnsavedSnapshot snapshot);
    void removeFile();

    WorkspaceStore &m_workspace;
    UnsavedTextFile m_file;
    QFuture<void> m_writing;
    std::optional<UnsavedSnapshot> m_next;
    // Whether the file was written since the last save that succeeded.
    bool m_kept = false;
};

} // namespace scrivet
