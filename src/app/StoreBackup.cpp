/*
 * Copies the store file and its companions into a folder per kind and keeps a limited number of
 * copies of each. Both run and copyDamagedAside end in takeCopy, which fills a hidden staging
 * folder, has moveIntoPlace rename it to a timestamp, and then prunes the kind. Nothing is
 * remembered between calls: the folder names alone tell which day has a copy and which copy is
 * oldest. A root that cannot be made or a copy that fails is caught here, and the caller learns of
 * it through the result or an out parameter.
 */
#include "app/StoreBackup.h"

#include "app/AppFolders.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace scrivet {

namespace {

// Both names start with a dot, so copyNames leaves them out, and an unfinished or set-aside copy
// is neither counted towards retention nor compared as the newest one.
const QString inProgressName = QStringLiteral(".in-progress");
const QString replacedName = QStringLiteral(".replaced");

void log(const QString &line)
{
    // The line goes through "%s" because a path or error text may hold percent signs, which would
    // otherwise be read as format directives.
    qWarning("%s", qUtf8Printable(QStringLiteral("[StoreBackup] ") + line));
}

QString kindFolder(StoreBackup::Kind kind, const QString &backupsRoot)
{
    return backupsRoot + u'/' + rawValue(kind);
}

// The names in a folder, hidden ones included; empty when it cannot be listed.
QStringList entryNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
}

// Puts the finished copy in `staging` at `destination`. A copy already there
// (a launch in the same second) is replaced, and put back if the swap fails.
void moveIntoPlace(const QString &staging, const QString &destination, const QString &folder, const FileManager &files)
{
    if (!QFileInfo::exists(destination)) {
        files.move(staging, destination);
        return;
    }
    // The old copy is renamed aside rather than deleted first, so that it can return if the second
    // move fails. A leftover from an earlier swap is cleared beforehand to free the name.
    const QString aside = folder + u'/' + replacedName;
    files.removeItem(aside);
    files.move(destination, aside);
    try {
        files.move(staging, destination);
    } catch (const FileError &) {
        // Putting the old copy back is a best effort. A failure here is swallowed so that the
        // throw below still reports the first error, the one that explains why the new copy is not
        // in place.
        try {
            files.move(aside, destination);
        } catch (const FileError &) {
        }
        throw;
    }
    files.removeItem(aside);
}

// The backups root given, else the application's own; none when it cannot
// be made (logged).
std::optional<QString> resolvedRoot(const std::optional<QString> &backupsRoot, const FileManager &files,
                                    FileError *failure = nullptr, bool quiet = false)
{
    // A given root is passed on as it is, neither checked nor created; only the application's own
    // folder can fail here.
    if (backupsRoot)
        return backupsRoot;
    try {
        return StoreBackup::backupsDirectory(files);
    } catch (const FileError &error) {
        if (!quiet)
            log(QStringLiteral("cannot create backups folder: ") + error.description());
        if (failure)
            *failure = error;
        return std::nullopt;
    }
}

// The copy folders of a kind, oldest first; hidden ones left out.
QStringList copyNames(const QString &folder)
{
    QStringList names = entryNames(folder);
    names.removeIf([](const QString &name) { return name.startsWith(u'.'); });
    // The names are fixed-width timestamps with the largest unit first, so plain text order is
    // time order: "2026-03-04T09-05-07" sorts before "2026-03-04T10-00-00". Both prune and
    // copyDamagedAside rely on this.
    names.sort(Qt::CaseSensitive);
    return names;
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    // Comparing sizes first settles most differences without reading. A file that cannot be opened
    // counts as different, so the damaged store is copied rather than skipped.
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    // Reading 1 MiB at a time keeps memory use small however large the store is; two files of 2.5
    // MiB take three rounds.
    constexpr qint64 chunk = 1 << 20;
    while (!first.atEnd()) {
        if (first.read(chunk) != second.read(chunk))
            return false;
    }
    return true;
}

} // namespace

int StoreBackup::retention(Kind kind)
{
    switch (kind) {
    case Kind::preMigration: return 20;
    case Kind::daily: return 14;
    case Kind::damaged: return 5;
    }
    // A new kind needs its own case above: with 0, prune would remove every finished copy of that
    // kind, including the one just made.
    return 0;
}

QStringList StoreBackup::run(const QString &storeFile, const std::vector<const store::Entity *> &models,
                             const QDateTime &now, const std::optional<QString> &backupsRoot, const FileManager &files,
                             std::optional<FileError> *safetyCopyFailure, bool dailyCopy)
{
    if (!QFileInfo::exists(storeFile))
        return {};
    // Unknown counts as due, so a store whose metadata cannot be read, or a call without models,
    // still gets its safety copy.
    const bool migrationCopyDue = needsPreMigrationBackup(storeFile, models) != Answer::no;
    FileError rootFailure(FileError::Kind::createFolder, QString(), QString());
    const std::optional<QString> resolved = resolvedRoot(backupsRoot, files, &rootFailure);
    if (!resolved) {
        // Without a root no copy of either kind can be made, but only a missing pre-migration copy
        // is reported to the caller; a missed daily copy is just logged.
        if (migrationCopyDue && safetyCopyFailure)
            *safetyCopyFailure = rootFailure;
        return {};
    }
    const QString &root = *resolved;
    QStringList made;
    if (migrationCopyDue) {
        FileError failure(FileError::Kind::copy, storeFile, QString());
        if (auto copy = takeCopy(Kind::preMigration, storeFile, now, root, files, &failure))
            made.append(*copy);
        else if (safetyCopyFailure)
            *safetyCopyFailure = failure;
    }
    // This check is separate from the one above, so one launch can make two copies of the same
    // store, one under each kind. A failed daily copy leaves safetyCopyFailure untouched.
    if (dailyCopy && !hasBackupForDay(Kind::daily, now, root)) {
        if (auto copy = takeCopy(Kind::daily, storeFile, now, root, files))
            made.append(*copy);
    }
    return made;
}

bool StoreBackup::copyDue(const QString &storeFile, const std::vector<const store::Entity *> &models,
                          const QDateTime &now, const std::optional<QString> &backupsRoot, const FileManager &files)
{
    if (!QFileInfo::exists(storeFile))
        return false;
    // Asked before the root is resolved, so a due migration copy is reported even when the backups
    // folder cannot be made.
    if (needsPreMigrationBackup(storeFile, models) != Answer::no)
        return true;
    // Quiet, because this is only a question; run resolves the root again and logs the failure
    // then.
    const std::optional<QString> root = resolvedRoot(backupsRoot, files, nullptr, true);
    return root && !hasBackupForDay(Kind::daily, now, *root);
}

std::optional<QString> StoreBackup::copyDamagedAside(const QString &storeFile, const QDateTime &now,
                                                     const std::optional<QString> &backupsRoot,
                                                     const FileManager &files)
{
    // QFileInfo gives size 0 for a missing file too, so this covers both an absent and an empty
    // store.
    if (QFileInfo(storeFile).size() <= 0)
        return std::nullopt;
    const std::optional<QString> root = resolvedRoot(backupsRoot, files);
    if (!root)
        return std::nullopt;
    const QString folder = kindFolder(Kind::damaged, *root);
    const QStringList names = copyNames(folder);
    // Without this check, each launch on the same damaged store would add a copy and soon push
    // older, different ones out of the five kept. Only the newest copy is compared.
    if (!names.isEmpty() && sameBytes(storeFile, folder + u'/' + names.last() + u'/' + QFileInfo(storeFile).fileName()))
        return std::nullopt;
    return takeCopy(Kind::damaged, storeFile, now, *root, files);
}

bool StoreBackup::hasAnyCopy(const std::optional<QString> &backupsRoot, const FileManager &files)
{
    const std::optional<QString> root = resolvedRoot(backupsRoot, files);
    if (!root)
        return true;
    for (const RawCase<Kind> &kind : RawEnum<Kind>::cases) {
        if (!copyNames(kindFolder(kind.value, *root)).isEmpty())
            return true;
    }
    return false;
}

QString StoreBackup::backupsDirectory(const FileManager &files)
{
    return appSubdirectory(QStringLiteral("backups"), files);
}

StoreBackup::Answer StoreBackup::needsPreMigrationBackup(const QString &storeFile,
                                                         const std::vector<const store::Entity *> &models)
{
    if (models.empty())
        return Answer::unknown;
    const QString log = storeFile + QStringLiteral("-wal");
    const QString shared = storeFile + QStringLiteral("-shm");
    // Must be noted before the metadata is read, since that reading may itself create the log.
    const bool hadLog = QFileInfo::exists(log);
    const store::Compatibility compatibility = store::storeCompatibility(storeFile, models);
    // Reading the metadata of a store whose log is not there leaves an empty
    // log and its shared-memory file behind; they go again, so that they are
    // neither copied nor left beside the store.
    if (!hadLog && QFileInfo(log).size() == 0) {
        QFile::remove(log);
        QFile::remove(shared);
    }
    switch (compatibility) {
    case store::Compatibility::compatible: return Answer::no;
    case store::Compatibility::notCompatible: return Answer::yes;
    case store::Compatibility::cannotTell: return Answer::unknown;
    }
    return Answer::unknown;
}

QString StoreBackup::timestamp(const QDateTime &date)
{
    // The C locale keeps the digits and layout the same whatever the user's language, which
    // sorting and the day check need. Conversion to local time comes first: 23:30 UTC on 4 March
    // at two hours ahead of UTC is named for 5 March.
    return QLocale::c().toString(date.toLocalTime(), u"yyyy-MM-dd'T'HH-mm-ss");
}

bool StoreBackup::hasBackupForDay(Kind kind, const QDateTime &date, const QString &backupsRoot)
{
    // The first ten characters are the date, as "2026-03-04", so a copy made at any time that day
    // matches. The hidden working folders start with a dot and cannot match.
    const QString day = timestamp(date).left(10);
    const QStringList names = entryNames(kindFolder(kind, backupsRoot));
    return std::any_of(names.cbegin(), names.cend(), [&](const QString &name) { return name.startsWith(day); });
}

std::optional<QString> StoreBackup::takeCopy(Kind kind, const QString &storeFile, const QDateTime &date,
                                             const QString &backupsRoot, const FileManager &files, FileError *failure)
{
    const QString folder = kindFolder(kind, backupsRoot);
    // Staging lies in the same folder as the finished copies, so putting it in place is a rename
    // within one directory and not a second copy.
    const QString staging = folder + u'/' + inProgressName;
    const QString destination = folder + u'/' + timestamp(date);
    try {
        // An interrupted run may have left files here; they must not mix with the new copy.
        files.removeItem(staging);
        files.createFolder(staging);
        // The empty suffix stands for the store file itself. Absent files are skipped without an
        // error, as the companions need not exist, so callers check beforehand that the store file
        // is there.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            const QString source = storeFile + suffix;
            if (!QFileInfo::exists(source))
                continue;
            files.copyFile(source, staging + u'/' + QFileInfo(source).fileName());
        }
        moveIntoPlace(staging, destination, folder, files);
    } catch (const FileError &error) {
        log(rawValue(kind) + QStringLiteral(" backup failed: ") + error.description());
        if (failure)
            *failure = error;
        // If this cleanup fails as well, the leftover stays hidden from copyNames and is removed
        // at the start of the next copy of this kind.
        try {
            files.removeItem(staging);
        } catch (const FileError &) {
        }
        return std::nullopt;
    }
    // Reached only after the new copy is in place, so a failed attempt never costs an older copy.
    prune(kind, backupsRoot, files);
    return destination;
}

void StoreBackup::prune(Kind kind, const QString &backupsRoot, const FileManager &files)
{
    const QString folder = kindFolder(kind, backupsRoot);
    const QStringList names = copyNames(folder);
    // With 22 daily copies and a retention of 14 the surplus is 8, and names 0 to 7, the oldest,
    // go. With fewer copies than the limit it is negative and the loop does not run.
    const qsizetype surplus = names.size() - retention(kind);
    for (qsizetype i = 0; i < surplus; ++i) {
        try {
            files.removeItem(folder + u'/' + names.at(i));
        } catch (const FileError &) {
        }
    }
}

} // namespace scrivet
