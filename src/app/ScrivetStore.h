#pragma once

#include "app/FileError.h"
#include "app/FileManager.h"
#include "core/Clock.h"
#include "store/Context.h"
#include "store/StoreError.h"

#include <QList>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <variant>

namespace scrivet {

// Opens the one store of the application ("Scrivet Dazu/store/scrivet.store")
// after taking the backup copies that are due. Never throws: a store that
// cannot be opened gives an OpenFailure for the recovery screen, and nothing
// is deleted. A store the disk has no room for while room is kept beside it
// is tried again at once; one another program holds is left to the caller to
// try again, through an Opening.
class ScrivetStore {
public:
    struct OpenFailure {
        // The store file that was to be opened ("/" when its folder could
        // not be named).
        QUrl storeURL;
        // The backups folder; absent when it could not be made.
        std::optional<QUrl> backupsURL;
        // The backup copies made on this launch before the open was tried.
        QList<QUrl> backupsMade;
        // What the file system or the store reported.
        std::variant<FileError, store::StoreError> underlying;

        QString errorDescription() const;
        // Whether the disk had no room for the store's files: nothing is
        // damaged, and the store opens once room is made.
        bool isDiskFull() const;
        // Whether another program held the store's lock through every try:
        // nothing is damaged, and the store opens once that program lets go.
        bool isLocked() const;
    };

    using OpenResult = std::variant<std::unique_ptr<store::Context>, OpenFailure>;

    // One store's open, try by try: the first try that gets as far as the
    // backup copies takes those due (a try another program's lock stops
    // before them leaves the day's copy due); a later try takes no daily
    // copy, and its failure names every copy the tries made. The clock must
    // outlive it.
    class Opening {
    public:
        // Without a store file, "scrivet.store" in the store folder; without
        // a backups folder, the application's "backups" folder.
        Opening(std::optional<QString> storeFile, std::optional<QString> backupsFolder, const FileManager &files,
                const Clock &clock);

        // One try, waiting up to `lockWait` for a lock another program holds.
        // Only the first try that lock stops logs it.
        OpenResult next(std::chrono::milliseconds lockWait);

    private:
        std::optional<QString> m_storeFile;
        std::optional<QString> m_backupsFolder;
        FileManager m_files;
        const Clock *m_clock;
        QList<QUrl> m_backupsMade;
        // No try has got as far as the copies yet.
        bool m_dailyCopyDue = true;
        // A try has been stopped by another program's lock, and said so.
        bool m_lockTold = false;
        // A try has read the whole file through and found it whole.
        bool m_checkedWhole = false;
    };

    // One try of an Opening at `storeFile` and `backupsFolder`.
    static OpenResult open(const std::optional<QString> &storeFile = std::nullopt,
                           const std::optional<QString> &backupsFolder = std::nullopt,
                           const FileManager &files = FileManager(), const Clock &clock = SystemClock(),
                           std::chrono::milliseconds lockWait = std::chrono::milliseconds(5000));

    // A new, empty store in "ScrivetTestHost-<UUID>" in the temporary folder,
    // with its backups beside it; the application's own folder is not touched.
    static Opening testHostOpening(const FileManager &files, const Clock &clock);
    static OpenResult openForTestHost(const FileManager &files = FileManager(), const Clock &clock = SystemClock(),
                                      std::chrono::milliseconds lockWait = std::chrono::milliseconds(5000));

private:
    // One try at opening the store file at `path`, whose folder exists,
    // taking a daily copy when one is due and `dailyCopy` allows it (which
    // it clears once the copies have been tried), and waiting up to
    // `lockWait` for a lock another program holds. The whole
    // file is read through once for all tries: `checkedWhole` says it was,
    // and is set once it is.
    static OpenResult openAt(const QString &path, const std::optional<QString> &backupsFolder, const FileManager &files,
                             const Clock &clock, bool &dailyCopy, std::chrono::milliseconds lockWait,
                             bool &checkedWhole);
};

} // namespace scrivet
