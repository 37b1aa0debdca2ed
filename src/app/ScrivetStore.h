#pragma once

#include "app/FileError.h"
#include "app/FileManager.h"
#include "app/OpenLockWait.h"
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
// is deleted. Only a store another program holds, or one the disk has no
// room for while room is kept beside it, is tried again.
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

    // Without a store file, "scrivet.store" in the store folder; without a
    // backups folder, the application's "backups" folder.
    static OpenResult open(const std::optional<QString> &storeFile = std::nullopt,
                           const std::optional<QString> &backupsFolder = std::nullopt,
                           const FileManager &files = FileManager(), const Clock &clock = SystemClock(),
                           const OpenLockWait &lockWait = OpenLockWait());

    // A new, empty store in "ScrivetTestHost-<UUID>" in the temporary folder,
    // with its backups beside it; the application's own folder is not touched.
    static OpenResult openForTestHost(const FileManager &files = FileManager(), const Clock &clock = SystemClock(),
                                      const OpenLockWait &lockWait = OpenLockWait());

private:
    // One try at opening the store file at `path`, whose folder exists,
    // taking a daily copy when one is due and `dailyCopy` allows it, and
    // waiting up to `lockWait` for a lock another program holds.
    static OpenResult openAt(const QString &path, const std::optional<QString> &backupsFolder, const FileManager &files,
                             const Clock &clock, bool dailyCopy, std::chrono::milliseconds lockWait);
};

} // namespace scrivet
