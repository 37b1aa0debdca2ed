#pragma once

#include "app/FileManager.h"
#include "core/RawEnum.h"
#include "store/Entity.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace scrivet {

// Copies of the store taken at start-up, before the store is opened: one
// before a migration whenever the file on disk cannot be shown to match the
// current schema, and one on the first launch of each local day. Each copy is
// a folder named by its local time ("2026-03-04T09-05-07") under the kind's
// folder in the backups root, holding the store file and its "-wal" and
// "-shm" companions. Nothing here throws: every problem is a "[StoreBackup] "
// log line and start-up goes on.
//
// A copy is first made in the hidden folder ".in-progress" of its kind and
// renamed into place only when complete, so a failed copy leaves no folder
// that would count as that day's copy or as one of the kept copies.
class StoreBackup {
public:
    enum class Kind {
        preMigration,
        daily,
        // A store that failed the check, copied aside once so that it never
        // takes the place of a copy that passed.
        damaged,
    };

    enum class Answer {
        yes,
        no,
        unknown,
    };

    // Copies kept of each kind: 20 before migrations, 14 daily, 5 damaged.
    static int retention(Kind kind);

    // Takes the copies that are due and prunes their kinds. Gives the copy
    // folders made, in the order made (pre-migration first); empty when the
    // store file does not exist (nothing is created then) or nothing was due.
    // When a pre-migration copy was due and could not be made (nor its
    // backups folder), `safetyCopyFailure` receives why: the store must not
    // be opened then, since opening may update it. Without `dailyCopy` only
    // the pre-migration copy is taken. Must run while no connection to the
    // store is open.
    static QStringList run(const QString &storeFile, const std::vector<const store::Entity *> &models,
                           const QDateTime &now, const std::optional<QString> &backupsRoot,
                           const FileManager &files = FileManager(),
                           std::optional<FileError> *safetyCopyFailure = nullptr, bool dailyCopy = true);

    // Whether `run` would take a copy now: a pre-migration copy is due, or
    // the day has no daily copy yet. The store must pass the whole-file
    // check before such a copy is taken. False without a store file.
    static bool copyDue(const QString &storeFile, const std::vector<const store::Entity *> &models,
                        const QDateTime &now, const std::optional<QString> &backupsRoot,
                        const FileManager &files = FileManager());

    // Copies a store that failed the check into the "damaged" kind, unless
    // the newest copy there already holds the same bytes (or the file is
    // empty). Never touches the other kinds. Gives the copy folder made, if any.
    static std::optional<QString> copyDamagedAside(const QString &storeFile, const QDateTime &now,
                                                   const std::optional<QString> &backupsRoot,
                                                   const FileManager &files = FileManager());

    // Whether the backups root holds a finished copy of any kind. True when
    // the root cannot be made or named, as copies may then exist unseen.
    static bool hasAnyCopy(const std::optional<QString> &backupsRoot, const FileManager &files = FileManager());

    // The application folder's "backups" folder, created when missing;
    // throws the file manager's FileError.
    static QString backupsDirectory(const FileManager &files = FileManager());

    // Whether the stored schema metadata shows that the file does not match
    // the given record types (yes), matches (no), or cannot be read (unknown).
    static Answer needsPreMigrationBackup(const QString &storeFile, const std::vector<const store::Entity *> &models);

    // The copy folder's name for a time: local time as "yyyy-MM-dd'T'HH-mm-ss".
    static QString timestamp(const QDateTime &date);

    static bool hasBackupForDay(Kind kind, const QDateTime &date, const QString &backupsRoot);

    // Copies the store file and its companions into a new copy folder and
    // prunes the kind. Gives the folder, or nothing when the copy failed
    // (then `failure`, when given, receives why).
    static std::optional<QString> takeCopy(Kind kind, const QString &storeFile, const QDateTime &date,
                                           const QString &backupsRoot, const FileManager &files = FileManager(),
                                           FileError *failure = nullptr);

    // Removes the oldest copies beyond the kind's retention; never fails.
    static void prune(Kind kind, const QString &backupsRoot, const FileManager &files = FileManager());
};

template <>
struct RawEnum<StoreBackup::Kind> {
    static constexpr RawCase<StoreBackup::Kind> cases[] = {
        {StoreBackup::Kind::preMigration, "pre-migration"},
        {StoreBackup::Kind::daily, "daily"},
        {StoreBackup::Kind::damaged, "damaged"},
    };
};

} // namespace scrivet
