/*
 * Backs up the pieces to a chosen folder after saves, on request and at quit. A sync passes
 * through two stages: pieces are copied from the store in short slices on the event loop, then a
 * separate thread writes those copies, so it never touches the store. m_syncing covers both
 * stages, and a request made meanwhile is remembered and starts one more sync at the end. The quit
 * path drops a copy in progress and does the same work in one blocking pass under a time limit.
 */
#include "startup/WritingBackupService.h"

#include "model/project/Project.h"
#include "startup/FileManagerReveal.h"
#include "store/Context.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QPromise>
#include <QSemaphore>
#include <QTimer>
#include <thread>

namespace scrivet {

// The pieces being copied for a sync, a slice per turn of the event loop.
struct WritingBackupService::Copying {
    QString folder;
    QList<QUuid> ids;
    qsizetype next = 0;
    QList<WritingBackupPiece> pieces;
};

// One sync's file work on its own thread. `done` is released and `promise`
// finished once `outcome` is set.
struct WritingBackupService::Run {
    QString folder;
    WritingBackupWriter::Outcome outcome;
    QSemaphore done;
    QPromise<void> promise;
    // Set by the first finishRun for this run. Both the watcher and the wait at quit may call it,
    // and the second call must do nothing.
    bool applied = false;
};

WritingBackupService::WritingBackupService(store::Context &context, std::unique_ptr<BackupFolder> folder,
                                           const Environment &environment, bool observe, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_folder(std::move(folder))
    , m_environment(environment)
    , m_folderState(m_folder->state())
{
    if (observe)
        connect(&m_context, &store::Context::didSave, this, [this] { scheduleSync(); });
}

WritingBackupService::~WritingBackupService() = default;

void WritingBackupService::setFolderState(const BackupFolder::State &state)
{
    if (m_folderState == state)
        return;
    m_folderState = state;
    emit folderStateChanged();
}

void WritingBackupService::setLastBackupAt(const std::optional<QDateTime> &when)
{
    if (m_lastBackupAt == when)
        return;
    m_lastBackupAt = when;
    emit lastBackupAtChanged();
}

void WritingBackupService::setLastError(const std::optional<QString> &error)
{
    if (m_lastError == error)
        return;
    m_lastError = error;
    emit lastErrorChanged();
}

void WritingBackupService::scheduleSync()
{
    if (BackupFolder::decision(m_folder->preferences()) != BackupFolder::Decision::chosen)
        return;
    // Each call outdates the timers before it. After three quick saves numbered 1, 2 and 3, only
    // the timer holding 3 matches m_pendingSync and syncs. A syncNow from elsewhere empties
    // m_pendingSync, which also silences the timer.
    const quint64 number = ++m_debounceCount;
    m_pendingSync = number;
    m_environment.continuousClock.after(m_environment.debounce, this, [this, number] {
        if (m_pendingSync == number)
            syncNow();
    });
}

// Refreshes the folder's state before each use and publishes it. Gives no folder unless the state
// is ready; only an unavailable folder also sets an error.
std::optional<QString> WritingBackupService::readyFolder()
{
    m_folder->refresh();
    const BackupFolder::State state = m_folder->state();
    setFolderState(state);
    if (state.kind() == BackupFolder::State::Kind::unavailable)
        setLastError(state.reason());
    if (!state.isReady())
        return std::nullopt;
    return state.folder();
}

// No value means the fetch failed and the error is set. An empty list is a valid answer, and the
// sync goes on with no pieces.
std::optional<QList<QUuid>> WritingBackupService::pieceIDs()
{
    const std::optional<QList<Project *>> projects = m_context.tryFetch<Project>();
    if (!projects) {
        const QString reason = QStringLiteral("Scrivet could not read your pieces from its store.");
        setLastError(QStringLiteral("The last backup failed: ") + reason);
        qWarning("[WritingBackup] sync failed: %s", qUtf8Printable(reason));
        return std::nullopt;
    }
    QList<QUuid> ids;
    ids.reserve(projects->size());
    for (const Project *project : *projects)
        ids.append(project->id());
    return ids;
}

void WritingBackupService::syncNow()
{
    m_pendingSync.reset();
    const std::optional<QString> folder = readyFolder();
    if (!folder)
        return;
    // However many requests arrive during a sync, they become a single further one, which
    // finishRun starts.
    if (m_syncing) {
        m_syncAgain = true;
        return;
    }
    std::optional<QList<QUuid>> ids = pieceIDs();
    if (!ids)
        return;
    m_syncing = true;
    emit syncStarted();
    m_copying = std::make_unique<Copying>(Copying{*folder, std::move(*ids), 0, {}});
    copyNextSlice();
}

void WritingBackupService::copyNextSlice()
{
    // A slice already queued on the timer can still arrive after stopCopying has dropped the copy.
    if (!m_copying)
        return;
    QElapsedTimer slice;
    slice.start();
    Copying &copying = *m_copying;
    while (copying.next < copying.ids.size()) {
        // A piece deleted since the sync began is left out.
        if (const Project *project = m_context.object<Project>(copying.ids.at(copying.next)))
            copying.pieces.append(WritingBackupPiece::of(*project));
        ++copying.next;
        // The time is checked after a piece is handled, so every slice moves forward by at least
        // one piece even with a budget of zero. After the last piece no new turn is queued and the
        // run starts directly.
        if (copying.next < copying.ids.size() && slice.elapsed() >= m_environment.sliceBudget.count()) {
            QTimer::singleShot(0, this, &WritingBackupService::copyNextSlice);
            return;
        }
    }
    const std::unique_ptr<Copying> copied = std::move(m_copying);
    startRun(copied->folder, std::move(copied->pieces));
}

void WritingBackupService::startRun(const QString &folder, QList<WritingBackupPiece> pieces)
{
    // What was written describes one folder only; carried over to another, it would tell the
    // writer of files that were never put there.
    if (m_writtenFolder != folder) {
        m_written.clear();
        m_writtenFolder = folder;
    }
    auto run = std::make_shared<Run>();
    run->folder = folder;
    run->promise.start();
    m_run = run;
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, run] {
        watcher->deleteLater();
        finishRun(run);
    });
    watcher->setFuture(run->promise.future());
    // Detached: a folder that stops answering must not hold up quitting.
    std::thread([run, pieces = std::move(pieces), written = m_written] {
        run->outcome = WritingBackupWriter::write(run->folder, pieces, written);
        // Released before the promise finishes: the wait at quit blocks the event loop, so it
        // relies on this semaphore and not on the watcher's signal. The thread holds the run and
        // its own copies but no pointer to the service, which it may outlive.
        run->done.release();
        run->promise.finish();
    }).detach();
}

void WritingBackupService::finishRun(const std::shared_ptr<Run> &run)
{
    if (run->applied)
        return;
    run->applied = true;
    if (m_run == run) {
        m_run.reset();
        m_syncing = false;
    }
    if (run->folder == m_writtenFolder)
        m_written = std::move(run->outcome.written);
    // A run for a folder the writer has since left changes no status.
    if (m_folderState == BackupFolder::State::ready(run->folder)) {
        if (const auto &error = run->outcome.firstError) {
            setLastError(QStringLiteral("The last backup failed: ") + error->description());
            qWarning("[WritingBackup] sync failed: %s", qUtf8Printable(error->detail()));
        } else {
            setLastBackupAt(m_environment.clock.now());
            setLastError(std::nullopt);
        }
    }
    emit syncFinished();
    // The flag is cleared before syncNow, and m_syncing is already false, so the new sync can
    // start and may set the flag afresh.
    if (std::exchange(m_syncAgain, false))
        syncNow();
}

// Ends only the copying stage. A run already on its thread goes on, and m_syncing stays true until
// finishRun.
void WritingBackupService::stopCopying()
{
    if (!m_copying)
        return;
    m_copying.reset();
    m_syncing = false;
}

void WritingBackupService::chooseFolder(const QString &folder)
{
    try {
        m_folder->choose(folder);
    } catch (const FileError &error) {
        // The folder in use stays; its next sync is not run now, so this
        // sentence is what the writer sees.
        setFolderState(m_folder->state());
        setLastError(QStringLiteral("Couldn't use that folder: ") + error.description());
        return;
    }
    // Cleared before syncNow, which may set a new error at once.
    setLastError(std::nullopt);
    setFolderState(m_folder->state());
    syncNow();
}

void WritingBackupService::turnOff()
{
    m_pendingSync.reset();
    // Without this, a run still writing would start another sync when it finishes.
    m_syncAgain = false;
    stopCopying();
    m_folder->decline();
    setFolderState(m_folder->state());
    setLastError(std::nullopt);
}

void WritingBackupService::revealInFileManager() const
{
    if (m_folderState.isReady())
        scrivet::revealInFileManager(m_folderState.folder());
}

void WritingBackupService::flushBeforeTermination()
{
    if (m_beforeFlush)
        m_beforeFlush();
    // One deadline serves both waits below: with a limit of 5 seconds, a first run that takes 3
    // leaves 2 for the second.
    const QDeadlineTimer deadline(m_environment.quitTimeLimit);
    const auto waitForRun = [this, &deadline] {
        const std::shared_ptr<Run> run = m_run;
        if (!run)
            return true;
        if (!run->done.tryAcquire(1, int(deadline.remainingTime()))) {
            qWarning("[WritingBackup] sync at quit did not finish within %lld s: %s",
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::seconds>(m_environment.quitTimeLimit).count()),
                     qUtf8Printable(run->folder));
            return false;
        }
        // Gives the permit back, so the semaphore goes on meaning that the outcome is set.
        run->done.release();
        finishRun(run);
        return true;
    };
    // Read before the lines below clear all three. They must be cleared before the wait, since
    // finishRun would otherwise act on m_syncAgain and begin a sliced copy that needs the event
    // loop.
    const bool due = m_pendingSync || m_syncAgain || m_copying;
    m_pendingSync.reset();
    m_syncAgain = false;
    stopCopying();
    // A run that missed the deadline also rules out a second one, so two runs aren't started on
    // top of each other here.
    if (!waitForRun() || !due)
        return;
    const std::optional<QString> folder = readyFolder();
    if (!folder)
        return;
    const std::optional<QList<QUuid>> ids = pieceIDs();
    if (!ids)
        return;
    QList<WritingBackupPiece> pieces;
    pieces.reserve(ids->size());
    // Copied in one pass, as later slices would wait for timers that can't fire while this method
    // blocks.
    for (const QUuid &id : *ids) {
        if (const Project *project = m_context.object<Project>(id))
            pieces.append(WritingBackupPiece::of(*project));
    }
    m_syncing = true;
    emit syncStarted();
    startRun(*folder, std::move(pieces));
    waitForRun();
}

} // namespace scrivet
