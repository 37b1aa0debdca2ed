/*
 * Wraps POSIX and std::filesystem calls behind QString paths and turns their failures into
 * FileError. An atomic write fills and syncs a hidden temporary beside the destination, then
 * renames it into place, while a copy writes straight to a name that must not exist yet. Renames
 * and links are followed by a sync of the folder that holds the new name. Where cleanup follows a
 * failure, errno is saved first, since close and unlink may change it.
 */
#include "app/FileManager.h"

#include "app/DescriptorWrites_p.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace scrivet {

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// stat follows symbolic links, so a link to a folder counts as one; a path that cannot be examined
// gives false.
bool isFolder(const QByteArray &path)
{
    struct stat info { };
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes a rename in `folder` durable; a folder that cannot be synced is
// left as it is.
void syncFolder(const QString &folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

FileManager::FileManager() : m_dataLocation(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
{
}

FileManager::FileManager(QString dataLocation) : m_dataLocation(std::move(dataLocation))
{
}

void FileManager::createFolder(const QString &path) const
{
    if (path.isEmpty())
        throw FileError::fromErrno(FileError::Kind::createFolder, path, ENOENT);
    // An absolute, cleaned path lets the loop rebuild it from the root: "/a//b/../c" becomes
    // "/a/c", tried as "/a" and then "/a/c".
    const QString target = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    if (isFolder(native(target)))
        return;
    QString current;
    for (const QString &part : target.split(u'/', Qt::SkipEmptyParts)) {
        current += u'/' + part;
        const QByteArray step = native(current);
        if (::mkdir(step.constData(), 0700) == 0)
            continue;
        const int error = errno;
        // A folder that exists already, even one made by another process a moment ago, is
        // accepted. Anything else in the way is reported as ENOTDIR, and folders made by earlier
        // steps remain.
        if (error == EEXIST && isFolder(step))
            continue;
        throw FileError::fromErrno(FileError::Kind::createFolder, target, error == EEXIST ? ENOTDIR : error);
    }
}

// "/a/b.json" gives "/a/.b.json.tmp", in the same folder because a rename cannot cross file
// systems. The prefix and suffix add 5 bytes, so a 250-byte name still fits, while one of 251 is
// replaced by 32 hex digits of its hash. The result depends on the destination alone, so a later
// call can find a leftover.
QString FileManager::temporaryPathFor(const QString &destination)
{
    const QFileInfo info(destination);
    QString name = info.fileName();
    // Most file systems take 255 bytes a name.
    if (QFile::encodeName(name).size() > 255 - 5)
        name =
            QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    return info.absolutePath() + QStringLiteral("/.") + name + QStringLiteral(".tmp");
}

void FileManager::writeAtomically(const QByteArray &bytes, const QString &destination, Access access) const
{
    const QString temporary = temporaryPathFor(destination);
    const QByteArray temporaryName = native(temporary);
    const mode_t mode = access == Access::ownerOnly ? 0600 : 0666;
    // A temporary left behind by a killed write is truncated and reused.
    const int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        throw FileError::fromErrno(FileError::Kind::write, temporary, errno);
    // The mode given to open applies only to a newly created file, so fchmod also narrows a reused
    // temporary. The sync comes before the rename, so that the new name does not point to data not
    // yet on disk.
    bool ok =
        (access != Access::ownerOnly || ::fchmod(fd, 0600) == 0) && detail::writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = detail::closeKeepingError(fd, ok);
    if (!ok) {
        const int error = errno;
        ::unlink(temporaryName.constData());
        throw FileError::fromErrno(FileError::Kind::write, temporary, error);
    }
    // Until this rename succeeds the destination keeps its old content; it then changes in one
    // step.
    if (::rename(temporaryName.constData(), native(destination).constData()) != 0) {
        const int error = errno;
        ::unlink(temporaryName.constData());
        throw FileError::fromErrno(FileError::Kind::move, destination, error);
    }
    syncFolder(folderOf(destination));
}

void FileManager::copyFile(const QString &source, const QString &destination) const
{
    const int in = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw FileError::fromErrno(FileError::Kind::read, source, errno);
    const QByteArray destinationName = native(destination);
    // O_EXCL makes an existing destination fail with EEXIST instead of being overwritten. It also
    // means that the unlink after a later failure removes a file this call created.
    const int out = ::open(destinationName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        throw FileError::fromErrno(FileError::Kind::copy, destination, error);
    }
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    bool ok = true;
    // Write, sync and close failures concern the destination; only a failed read switches this to
    // the source, which picks the error's kind and path.
    int failedOn = out;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), static_cast<size_t>(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ok = false;
            failedOn = in;
            break;
        }
        if (got == 0)
            break;
        if (!detail::writeAll(out, QByteArray::fromRawData(buffer.constData(), got))) {
            ok = false;
            break;
        }
    }
    ok = ok && ::fsync(out) == 0;
    ok = detail::closeKeepingError(out, ok);
    const int error = errno;
    ::close(in);
    if (!ok) {
        ::unlink(destinationName.constData());
        throw FileError::fromErrno(failedOn == in ? FileError::Kind::read : FileError::Kind::copy,
                                   failedOn == in ? source : destination, error);
    }
}

void FileManager::move(const QString &source, const QString &destination) const
{
    if (::rename(native(source).constData(), native(destination).constData()) != 0)
        throw FileError::fromErrno(FileError::Kind::move, destination, errno, source);
    syncFolder(folderOf(destination));
}

void FileManager::link(const QString &existing, const QString &name) const
{
    if (::link(native(existing).constData(), native(name).constData()) != 0)
        throw FileError::fromErrno(FileError::Kind::link, name, errno, existing);
    syncFolder(folderOf(name));
}

// Compares device and inode, so hard links and symbolic links to one file match. If either path
// cannot be examined, the answer is false.
bool FileManager::isSameFile(const QString &one, const QString &other)
{
    struct stat first { };
    struct stat second { };
    return ::stat(native(one).constData(), &first) == 0 && ::stat(native(other).constData(), &second) == 0 &&
        first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// lstat looks at the path itself, so a symbolic link gives false. Folders are left out because
// their link count can exceed 1 for other reasons.
bool FileManager::hasOtherNames(const QString &path)
{
    struct stat info { };
    return ::lstat(native(path).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink > 1;
}

// Removes a folder with all its contents, but a symbolic link without its target. A missing path
// is no error.
void FileManager::removeItem(const QString &path) const
{
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(native(path).toStdString()), error);
    if (error && error != std::errc::no_such_file_or_directory)
        throw FileError(FileError::Kind::remove, path, QString::fromLocal8Bit(error.message()));
}

QString FileManager::ownerOnlyTemporaryFolder(const QString &name) const
{
    const QString path = QDir::tempPath() + u'/' + name;
    const QByteArray nativePath = native(path);
    if (::mkdir(nativePath.constData(), 0700) != 0 && errno != EEXIST)
        throw FileError::fromErrno(FileError::Kind::createFolder, path, errno);
    struct stat info { };
    // The name may have existed already in a temporary folder shared with other users, so it is
    // accepted only as a real folder owned by this user. lstat keeps a symbolic link from passing
    // as its target.
    if (::lstat(nativePath.constData(), &info) != 0)
        throw FileError::fromErrno(FileError::Kind::createFolder, path, errno);
    if (!S_ISDIR(info.st_mode))
        throw FileError::fromErrno(FileError::Kind::createFolder, path, ENOTDIR);
    if (info.st_uid != ::geteuid())
        throw FileError::fromErrno(FileError::Kind::createFolder, path, EACCES);
    // 077 selects the group and other bits: 0755 leaves 055 and is narrowed, while 0700 leaves 0
    // and is kept.
    if ((info.st_mode & 077) != 0 && ::chmod(nativePath.constData(), 0700) != 0)
        throw FileError::fromErrno(FileError::Kind::createFolder, path, errno);
    return path;
}

} // namespace scrivet
