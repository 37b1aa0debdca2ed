#pragma once

#include "app/BackupFolder.h"
#include "app/WritingBackupPiece.h"
#include "app/WritingBackupWriter.h"
#include "core/Clock.h"
#include "workspace/ContinuousClock.h"

#include <QDateTime>
#include <QObject>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace scrivet {

namespace store {
class Context;
}

// Keeps the writer's backup folder in step with the store: a sync 5 s after
// the last of a run of saves, one at once when a folder is adopted or the
// writer asks for it, and a last one while quitting when a save is still
// waiting. The pieces are copied on the main thread a slice at a time; the
// Markdown is composed and the files written on a thread of their own, and
// only files whose bytes changed are written. Its observed fields drive the
// setup sheet and the Settings section. Main thread only.
class WritingBackupService final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds defaultDebounce{5};
    // How long quitting waits for the last sync, so that a folder on a
    // vanished network share cannot hang it.
    static constexpr std::chrono::seconds defaultQuitTimeLimit{10};

    struct Environment {
        const Clock &clock;
        ContinuousClock &continuousClock;
        std::chrono::milliseconds debounce = defaultDebounce;
        std::chrono::milliseconds quitTimeLimit = defaultQuitTimeLimit;
        // Longest stretch of main-thread work when copying pieces.
        std::chrono::milliseconds sliceBudget{8};
    };

    // Watches the context's saves when `observe` is true.
    WritingBackupService(store::Context &context, std::unique_ptr<BackupFolder> folder, const Environment &environment,
                         bool observe = true, QObject *parent = nullptr);
    ~WritingBackupService() override;

    BackupFolder &folder() const { return *m_folder; }
    const BackupFolder::State &folderState() const { return m_folderState; }
    const std::optional<QDateTime> &lastBackupAt() const { return m_lastBackupAt; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    // Whether a debounced sync is waiting.
    bool hasPendingSync() const { return m_pendingSync.has_value(); }
    // Whether a sync is copying pieces or writing files now.
    bool isSyncing() const { return m_syncing; }

    // Run before the last sync at quit: the editor's pending text is committed.
    void setBeforeFlush(std::function<void()> action) { m_beforeFlush = std::move(action); }

    // Starts the debounced wait again, when the writer chose a folder.
    void scheduleSync();
    // Checks the folder and, when it is ready, backs up every piece; the
    // outcome lands in lastBackupAt or lastError when syncFinished() is
    // emitted. A sync asked for while one runs follows it.
    void syncNow();
    // Adopts the picked folder and backs up at once. When the folder cannot
    // be used, lastError says so and the previous folder stays.
    void chooseFolder(const QString &folder);
    // Forgets the folder and stores "declined"; the copies stay.
    void turnOff();
    // Shows the folder in the file manager when it is ready.
    void revealInFileManager() const;

    // Quitting: the pending edits are flushed, then a sync still due runs
    // to its end, within the quit time limit.
    void flushBeforeTermination();

signals:
    void folderStateChanged();
    void lastBackupAtChanged();
    void lastErrorChanged();
    void syncStarted();
    void syncFinished();

private:
    struct Copying;
    struct Run;

    void setFolderState(const BackupFolder::State &state);
    void setLastBackupAt(const std::optional<QDateTime> &when);
    void setLastError(const std::optional<QString> &error);
    // Refreshes the folder; its path when ready, none otherwise.
    std::optional<QString> readyFolder();
    std::optional<QList<QUuid>> pieceIDs();
    void copyNextSlice();
    void startRun(const QString &folder, QList<WritingBackupPiece> pieces);
    void finishRun(const std::shared_ptr<Run> &run);
    void stopCopying();

    store::Context &m_context;
    std::unique_ptr<BackupFolder> m_folder;
    Environment m_environment;
    BackupFolder::State m_folderState = BackupFolder::State::notSet();
    std::optional<QDateTime> m_lastBackupAt;
    std::optional<QString> m_lastError;
    std::function<void()> m_beforeFlush;
    // The number of the waiting debounce; a newer save replaces it.
    std::optional<quint64> m_pendingSync;
    quint64 m_debounceCount = 0;
    bool m_syncing = false;
    bool m_syncAgain = false;
    std::unique_ptr<Copying> m_copying;
    std::shared_ptr<Run> m_run;
    WritingBackupWriter::WrittenFiles m_written;
    QString m_writtenFolder;
};

} // namespace scrivet
