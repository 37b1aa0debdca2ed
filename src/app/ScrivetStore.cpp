#include "app/ScrivetStore.h"

#include "app/AppFolders.h"
#include "app/ScrivetSchemaV1.h"
#include "app/StoreBackup.h"
#include "app/UnsavedChangesFile.h"
#include "core/Uuid.h"
#include "store/SqliteError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <utility>

namespace scrivet {

namespace {

// The backups folder a failure names: the given one, else the application's
// own; absent when it cannot be made.
std::optional<QUrl> backupsFolderURL(const std::optional<QString> &backupsFolder, const FileManager &files)
{
    try {
        if (!backupsFolder)
            return QUrl::fromLocalFile(StoreBackup::backupsDirectory(files));
        files.createFolder(*backupsFolder);
        return QUrl::fromLocalFile(*backupsFolder);
    } catch (const FileError &) {
        return std::nullopt;
    }
}

store::StoreError damaged(const QString &detail)
{
    return store::StoreError(store::StoreError::Kind::openFailed, detail);
}

quint32 bigEndian(const QByteArray &bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// The cheap check of every launch: the file's header names a store, and the
// pages it counts are all there. Refuses an empty or truncated file before
// anything writes to it; damage inside the pages needs the whole-file check.
// With a log left beside the store (`logLeft`), the file may lag behind the
// log and only the header is checked.
std::optional<store::StoreError> headerDamage(const QString &storeFile, bool logLeft)
{
    QFile file(storeFile);
    const qint64 size = file.size();
    if (size == 0)
        return damaged(QStringLiteral("the store file is empty"));
    if (!file.open(QIODevice::ReadOnly))
        return damaged(QStringLiteral("the store file cannot be read: ") + file.errorString());
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return damaged(QStringLiteral("the store file is not a store"));
    const quint32 rawPageSize = bigEndian(header, 16, 2);
    const qint64 pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return damaged(QStringLiteral("the store file's header is damaged"));
    if (logLeft)
        return std::nullopt;
    if (size % pageSize != 0)
        return damaged(QStringLiteral("the store file is cut short"));
    const quint32 pages = bigEndian(header, 28, 4);
    const bool countValid = pages != 0 && bigEndian(header, 24, 4) == bigEndian(header, 92, 4);
    if (countValid && qint64(pages) * pageSize > size)
        return damaged(QStringLiteral("the store file is cut short: %1 of %2 pages")
                           .arg(QString::number(size / pageSize), QString::number(pages)));
    return std::nullopt;
}

// Reads the whole store file through, so that a file that is not a store,
// or a damaged one, is refused before the store writes to it. The connection
// may write (it only ever would to recover a crashed save) so that closing
// it removes the companion files that reading made. A disk without room for
// those files, or another program holding the store longer than `lockWait`,
// stops the check without any damage: that failure says so.
std::optional<store::StoreError> wholeFileDamage(const QString &storeFile, std::chrono::milliseconds lockWait)
{
    sqlite3 *db = nullptr;
    const auto failure = [&](const QString &detail, int rc) {
        const store::StoreError::Cause cause = db
            ? store::StoreError::causeOf(store::SqliteError(rc, detail, sqlite3_system_errno(db)))
            : store::StoreError::Cause::other;
        sqlite3_close_v2(db);
        return std::optional(store::StoreError(store::StoreError::Kind::openFailed, detail, cause));
    };
    int rc = sqlite3_open_v2(QFile::encodeName(storeFile).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        return failure(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"), rc);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, int(lockWait.count()));
    sqlite3_stmt *check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK)
        return failure(QString::fromUtf8(sqlite3_errmsg(db)), rc);
    QStringList problems;
    while ((rc = sqlite3_step(check)) == SQLITE_ROW)
        problems.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check, 0))));
    sqlite3_finalize(check);
    if (rc != SQLITE_DONE)
        return failure(QString::fromUtf8(sqlite3_errmsg(db)), rc);
    if (problems != QStringList{QStringLiteral("ok")})
        return failure(QStringLiteral("the store file is damaged: ") + problems.join(QStringLiteral("; ")),
                       SQLITE_CORRUPT);
    sqlite3_close_v2(db);
    return std::nullopt;
}

// An empty store file with no copy of any kind beside it: what a first
// launch leaves when the disk fills before the store's first page is
// written. Nothing was ever stored in it, so it is started anew. An empty
// file while copies exist may be a store cut to nothing, and is refused.
bool isLeftFromAFailedFirstLaunch(const QString &storeFile, const std::optional<QString> &backupsFolder,
                                  const FileManager &files)
{
    const QFileInfo file(storeFile);
    if (!file.exists() || file.size() != 0 || QFileInfo(storeFile + QStringLiteral("-wal")).size() > 0)
        return false;
    return !StoreBackup::hasAnyCopy(backupsFolder, files);
}

QList<QUrl> fileURLs(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

} // namespace

bool ScrivetStore::OpenFailure::isDiskFull() const
{
    const auto *error = std::get_if<store::StoreError>(&underlying);
    return error && error->isDiskFull();
}

bool ScrivetStore::OpenFailure::isLocked() const
{
    const auto *error = std::get_if<store::StoreError>(&underlying);
    return error && error->isLocked();
}

QString ScrivetStore::OpenFailure::errorDescription() const
{
    if (const auto *file = std::get_if<FileError>(&underlying))
        return file->description();
    return std::get<store::StoreError>(underlying).detail();
}

ScrivetStore::Opening::Opening(std::optional<QString> storeFile, std::optional<QString> backupsFolder,
                               const FileManager &files, const Clock &clock)
    : m_storeFile(std::move(storeFile))
    , m_backupsFolder(std::move(backupsFolder))
    , m_files(files)
    , m_clock(&clock)
{
}

ScrivetStore::OpenResult ScrivetStore::Opening::next(std::chrono::milliseconds lockWait)
{
    QString path;
    if (m_storeFile) {
        path = QDir::cleanPath(QDir::current().absoluteFilePath(*m_storeFile));
    } else {
        try {
            path = storeDirectory(m_files) + QStringLiteral("/scrivet.store");
        } catch (const FileError &error) {
            return OpenFailure{
                QUrl::fromLocalFile(QStringLiteral("/")), backupsFolderURL(m_backupsFolder, m_files), {}, error};
        }
    }
    try {
        m_files.createFolder(QFileInfo(path).absolutePath());
    } catch (const FileError &error) {
        return OpenFailure{QUrl::fromLocalFile(path), backupsFolderURL(m_backupsFolder, m_files), {}, error};
    }
    // A try after one that got as far as the copies takes no daily copy: that
    // one took the copy due.
    const auto openOnce = [&](bool &dailyCopy) {
        OpenResult opened = openAt(path, m_backupsFolder, m_files, *m_clock, dailyCopy, lockWait, m_checkedWhole);
        if (auto *failure = std::get_if<OpenFailure>(&opened)) {
            m_backupsMade += failure->backupsMade;
            failure->backupsMade = m_backupsMade;
            // Another program's lock is told at the first try it stops; a
            // caller that tries again tells how its last try ended.
            if (failure->isLocked() && !std::exchange(m_lockTold, true))
                qWarning("%s",
                         qUtf8Printable(QStringLiteral("[ScrivetStore] another program holds %1: %2")
                                            .arg(path, failure->errorDescription())));
        }
        return opened;
    };
    OpenResult opened = openOnce(m_dailyCopyDue);
    // A full disk leaves the store whole: the room kept beside it for what a
    // quit could not save is given up so that it opens, and no daily copy
    // takes that room first.
    const auto *failure = std::get_if<OpenFailure>(&opened);
    if (!failure || !failure->isDiskFull() || !UnsavedChangesFile(path, m_files).releaseRoom())
        return opened;
    qWarning("%s",
             qUtf8Printable(QStringLiteral("[ScrivetStore] the disk is full; opening %1 again in the room kept "
                                           "beside it")
                                .arg(path)));
    m_dailyCopyDue = false;
    return openOnce(m_dailyCopyDue);
}

ScrivetStore::OpenResult ScrivetStore::open(const std::optional<QString> &storeFile,
                                            const std::optional<QString> &backupsFolder, const FileManager &files,
                                            const Clock &clock, std::chrono::milliseconds lockWait)
{
    return Opening(storeFile, backupsFolder, files, clock).next(lockWait);
}

ScrivetStore::OpenResult ScrivetStore::openAt(const QString &path, const std::optional<QString> &backupsFolder,
                                              const FileManager &files, const Clock &clock, bool &dailyCopy,
                                              std::chrono::milliseconds lockWait, bool &checkedWhole)
{
    const QUrl storeURL = QUrl::fromLocalFile(path);
    const std::vector<const store::Entity *> models = ScrivetSchemaV1::models();
    if (isLeftFromAFailedFirstLaunch(path, backupsFolder, files)) {
        qWarning("%s",
                 qUtf8Printable(QStringLiteral("[ScrivetStore] %1 is empty and no copy of any store exists: "
                                               "starting a new store there")
                                    .arg(path)));
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
    }
    // An existing store is refused before anything writes to it or copies it
    // when it fails the check. The whole file is read through only when it
    // pays: after an exit that left the log behind (not clean), and before a
    // backup copy, so that a damaged file never takes a good copy's place;
    // otherwise the header and the page count are checked.
    if (QFileInfo::exists(path)) {
        const bool logLeft = QFileInfo::exists(path + QStringLiteral("-wal"));
        std::optional<store::StoreError> damage = headerDamage(path, logLeft);
        if (!damage && !checkedWhole &&
            (logLeft || StoreBackup::copyDue(path, models, clock.now(), backupsFolder, files))) {
            damage = wholeFileDamage(path, lockWait);
            checkedWhole = !damage;
        }
        if (damage && (damage->isDiskFull() || damage->isLocked())) {
            if (!damage->isLocked())
                qWarning(
                    "%s",
                    qUtf8Printable(QStringLiteral("[ScrivetStore] cannot check %1: %2").arg(path, damage->detail())));
            return OpenFailure{storeURL, backupsFolderURL(backupsFolder, files), {}, *damage};
        }
        if (damage) {
            QList<QUrl> aside;
            if (auto copy = StoreBackup::copyDamagedAside(path, clock.now(), backupsFolder, files))
                aside.append(QUrl::fromLocalFile(*copy));
            qWarning(
                "%s",
                qUtf8Printable(QStringLiteral("[ScrivetStore] failed to open %1: %2").arg(path, damage->detail())));
            return OpenFailure{storeURL, backupsFolderURL(backupsFolder, files), aside, *damage};
        }
    }

    std::optional<FileError> safetyCopyFailure;
    const QStringList backupsMade = StoreBackup::run(path, models, clock.now(), backupsFolder, files,
                                                     &safetyCopyFailure, std::exchange(dailyCopy, false));
    // Opening may update the file to the current schema: never without the
    // copy that would undo it.
    if (safetyCopyFailure) {
        const FileError error(FileError::Kind::safetyCopy, path, safetyCopyFailure->description());
        qWarning("%s",
                 qUtf8Printable(QStringLiteral("[ScrivetStore] not opening %1: %2").arg(path, error.description())));
        return OpenFailure{storeURL, backupsFolderURL(backupsFolder, files), fileURLs(backupsMade), error};
    }

    store::StoreError error;
    store::OpenOptions options;
    options.openBusyTimeoutMs = int(lockWait.count());
    options.logsFailure = false;
    std::unique_ptr<store::Context> container = store::Context::open(path, &error, options);
    if (container)
        return container;
    if (!error.isLocked())
        qWarning("%s",
                 qUtf8Printable(QStringLiteral("[ScrivetStore] failed to open %1: %2").arg(path, error.detail())));
    return OpenFailure{storeURL, backupsFolderURL(backupsFolder, files), fileURLs(backupsMade), error};
}

ScrivetStore::Opening ScrivetStore::testHostOpening(const FileManager &files, const Clock &clock)
{
    const QString root = QDir::tempPath() + QStringLiteral("/ScrivetTestHost-") + uuidText(newUuid());
    return Opening(root + QStringLiteral("/store/scrivet.store"), root + QStringLiteral("/backups"), files, clock);
}

ScrivetStore::OpenResult ScrivetStore::openForTestHost(const FileManager &files, const Clock &clock,
                                                       std::chrono::milliseconds lockWait)
{
    return testHostOpening(files, clock).next(lockWait);
}

} // namespace scrivet
