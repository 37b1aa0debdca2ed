#pragma once

#include "app/UnsavedChangesFile.h"
#include "startup/FileToPutAside.h"
#include "startup/UnsavedSnapshot.h"

#include <QFuture>
#include <QObject>
#include <atomic>
#include <memory>
#include <optional>

namespace scrivet {

class WorkspaceStore;

// While saves fail (another program holding the store, a full disk), keeps
// what is unsaved in the file beside the store, so that a process killed
// during a long hold loses no more than one killed while saves succeed: the
// file is written as soon as a save fails and again at each failed retry,
// and removed once a save succeeds (the store then holds what it kept, or
// newer; a file written in the room becomes the room again, and one read in
// part that no copy took the place of goes aside). What is unsaved is
// copied on the main thread and written on a worker, one write at a time: a
// save that fails during a write is copied once that write is taken in. The
// file's entries are read once, by the first write, and kept since; a file
// that read finds in part stays in its place when the write fails, to be
// read again. The removal does not wait for the write under way: that write
// stops before it reaches the disk, or removes the file it wrote. Main
// thread only.
class UnsavedChangesKeeper final : public QObject {
    Q_OBJECT

public:
    UnsavedChangesKeeper(WorkspaceStore &workspace, UnsavedChangesFile file, QObject *parent = nullptr);
    // Waits for the write under way.
    ~UnsavedChangesKeeper() override;

    // At a quit whose last save failed: keeps what is unsaved now in the
    // file, or leaves the mark that tells the next launch it could not. No
    // copy waits its turn any more; a write under way of the same changes
    // is waited for and stands, one of others stops before it reaches the
    // disk where it can, and the quit's copy is written after it. Logs a
    // failure; true when the changes are kept.
    bool keepAtQuit();
    // Whether the file holds a whole copy of what is unsaved now, which a
    // quit now leaves for the next launch: the write under way is waited
    // for, and where the last copy is of other changes one is written now.
    // A copy the room took without some of the changes is not whole.
    bool keepsWhatIsUnsaved();

signals:
    // A write while saves fail made a copy of what is unsaved of `bytes`,
    // whether the file took it whole or in part.
    void copyMade(qint64 bytes);

private:
    // Why the write under way is to stop before it reaches the disk.
    enum class Stop { none, superseded, saved };
    // What a write did: the entries the file is to keep (written or not:
    // the next write keeps them too), and whether it wrote them.
    struct Written {
        // None when the write stopped before it read the file.
        std::optional<QList<UnsavedChangesFile::Entry>> entries;
        bool written = false;
        // The file read in part, when the copy that was to take its place
        // was not written.
        std::optional<FileToPutAside> toPutAside = std::nullopt;
        // The bytes of the copy it made; none when it made none.
        qint64 copyBytes = 0;
        // Whether what it wrote holds every change, none left out for room.
        bool whole = false;
    };

    void keep();
    void start();
    void takeIn(const Written &done, Stop stop);
    // Waits for the write under way and takes in what it did.
    void finishWriting();
    void removeFile();

    WorkspaceStore &m_workspace;
    UnsavedChangesFile m_file;
    QFuture<Written> m_writing;
    std::shared_ptr<std::atomic<Stop>> m_stop;
    // Whether a write runs or its outcome is still to be taken in.
    bool m_busy = false;
    // Whether a save failed while a write was busy: the copy it owes.
    bool m_owed = false;
    // The entries the file keeps; not read yet when none.
    std::optional<QList<UnsavedChangesFile::Entry>> m_entries;
    // The last copy written, or being written; whether the file holds it
    // whole (a write of the same changes that fails leaves the copy before).
    std::optional<UnsavedSnapshot> m_snapshot;
    bool m_snapshotWritten = false;
    // Whether the file was written since the last save that succeeded.
    bool m_kept = false;
    // The file read in part that the last write's copy did not take the
    // place of: a save that succeeds puts it aside rather than removing it.
    std::optional<FileToPutAside> m_toPutAside;
};

} // namespace scrivet
