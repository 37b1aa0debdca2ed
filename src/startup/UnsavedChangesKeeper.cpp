#include "startup/UnsavedChangesKeeper.h"

#include "core/JsonError.h"
#include "core/WhenFinished.h"
#include "core/WorkPool.h"
#include "startup/UnsavedChangesRecovery.h"
#include "store/Context.h"
#include "workspace/WorkspaceStore.h"

#include <QtConcurrent/QtConcurrentRun>

namespace scrivet {

namespace {

void logKeeping(const QString &line)
{
    qWarning("%s", qUtf8Printable(QStringLiteral("[UnsavedChangesKeeper] ") + line));
}

// A file written in the room on a full disk becomes the room again.
void removeKeptFile(const UnsavedChangesFile &file)
{
    try {
        file.removeKeepingItsRoom();
    } catch (const FileError &error) {
        logKeeping(error.detail());
    }
}

} // namespace

UnsavedChangesKeeper::UnsavedChangesKeeper(WorkspaceStore &workspace, UnsavedChangesFile file, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_file(std::move(file))
{
    store::Context &context = workspace.modelContext();
    connect(&context, &store::Context::saveFailed, this, &UnsavedChangesKeeper::keep);
    connect(&context, &store::Context::didSave, this, &UnsavedChangesKeeper::removeFile);
}

UnsavedChangesKeeper::~UnsavedChangesKeeper()
{
    m_writing.waitForFinished();
}

bool UnsavedChangesKeeper::keepAtQuit()
{
    m_owed = false;
    const UnsavedSnapshot snapshot = UnsavedChangesRecovery::unsaved(m_workspace);
    const bool same = m_snapshot && m_snapshot->holdsTheSameAs(snapshot);
    if (m_busy) {
        if (Stop running = Stop::none; !same)
            m_stop->compare_exchange_strong(running, Stop::superseded);
        m_writing.waitForFinished();
        takeIn(m_writing.result(), *m_stop);
    }
    if (same && m_snapshotWritten) {
        logKeeping(QStringLiteral("the last save failed; the unsaved changes are kept in ") + m_file.path());
        return true;
    }
    return UnsavedChangesRecovery::keep(snapshot, m_file, m_entries);
}

bool UnsavedChangesKeeper::keepsWhatIsUnsaved()
{
    const UnsavedSnapshot snapshot = UnsavedChangesRecovery::unsaved(m_workspace);
    if (m_busy)
        finishWriting();
    if (!m_snapshot || !m_snapshot->holdsTheSameAs(snapshot)) {
        keep();
        finishWriting();
    }
    // The copy a save that failed meanwhile owes is the one taken in.
    m_owed = false;
    return m_snapshotWritten;
}

void UnsavedChangesKeeper::keep()
{
    m_kept = true;
    if (m_busy)
        m_owed = true;
    else
        start();
}

void UnsavedChangesKeeper::start()
{
    UnsavedSnapshot snapshot = UnsavedChangesRecovery::unsaved(m_workspace);
    if (!m_snapshot || !m_snapshot->holdsTheSameAs(snapshot))
        m_snapshotWritten = false;
    m_snapshot = std::move(snapshot);
    m_busy = true;
    m_stop = std::make_shared<std::atomic<Stop>>(Stop::none);
    m_writing =
        QtConcurrent::run(writePool(), [file = m_file, snapshot = *m_snapshot, entries = m_entries, stop = m_stop] {
            if (*stop != Stop::none)
                return Written{entries, false};
            const KeptEntries kept = entries ? KeptEntries{*entries} : UnsavedChangesRecovery::keptEntries(file);
            Written done{UnsavedChangesRecovery::entriesWith(snapshot, kept.entries), false};
            if (*stop == Stop::none) {
                try {
                    const UnsavedCopy copy = UnsavedChangesRecovery::write(snapshot, *done.entries, file);
                    done.copyBytes = copy.bytes;
                    done.written = true;
                    done.whole = copy.isWhole();
                } catch (const FileError &error) {
                    logKeeping(error.detail());
                    // The room is to hold it next time.
                    done.copyBytes = UnsavedChangesRecovery::sizeOfCopy(snapshot, *done.entries, file);
                } catch (const JsonError &error) {
                    logKeeping(error.detail());
                }
                // A save that succeeded while this write ran has removed the
                // file already: what this write put there is older than the
                // store.
                if (*stop == Stop::saved)
                    removeKeptFile(file);
            }
            // A file read in part that no copy took the place of keeps text
            // of its own no save has taken yet: it stays, for the next write
            // to read again.
            if (!done.written && *stop != Stop::saved && kept.toPutAside)
                return Written{std::nullopt, false, kept.toPutAside, done.copyBytes};
            return done;
        });
    whenFinished(this, m_writing, [this, stop = m_stop](QFuture<Written>) {
        if (!m_busy || stop != m_stop)
            return;
        finishWriting();
        if (std::exchange(m_owed, false))
            start();
    });
}

void UnsavedChangesKeeper::takeIn(const Written &done, Stop stop)
{
    m_busy = false;
    // After a save that succeeded, the file keeps nothing from before it.
    if (stop == Stop::saved)
        return;
    if (done.entries)
        m_entries = done.entries;
    if (done.written)
        m_snapshotWritten = done.whole;
    m_toPutAside = done.toPutAside;
}

void UnsavedChangesKeeper::finishWriting()
{
    m_writing.waitForFinished();
    const Written done = m_writing.result();
    takeIn(done, *m_stop);
    if (done.copyBytes > 0)
        emit copyMade(done.copyBytes);
}

void UnsavedChangesKeeper::removeFile()
{
    if (!std::exchange(m_kept, false))
        return;
    m_owed = false;
    if (m_busy)
        m_stop->store(Stop::saved);
    m_entries = QList<UnsavedChangesFile::Entry>();
    m_snapshot.reset();
    m_snapshotWritten = false;
    // A file read in part holds text this build cannot read: the store now
    // has the rest of it.
    if (const std::optional<FileToPutAside> toPutAside = std::exchange(m_toPutAside, std::nullopt))
        toPutAside->putAside();
    else
        removeKeptFile(m_file);
}

} // namespace scrivet
