/*
 * Prepares a folder for the current user alone and reports the first problem found. The path is
 * opened once, and owner, mode and contents are then checked through that descriptor, so replacing
 * the path meanwhile cannot redirect the checks.
 */
#include "llm/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scrivet {

namespace {

QString systemProblem(const QString &path, int error)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

// Whether anything directly inside the folder open as `fd` belongs to
// another user, who could have put it there while the folder was open.
std::optional<QString> checkEntries(const QString &path, int fd)
{
    // closedir also closes the descriptor it was given, so the listing gets a duplicate and `fd`
    // stays open for the caller.
    const int listing = ::dup(fd);
    DIR *folder = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!folder) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        if (listing >= 0)
            ::close(listing);
        return systemProblem(path, error);
    }
    std::optional<QString> problem;
    while (const dirent *entry = ::readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat info { };
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_uid != ::geteuid()) {
            problem = path + QStringLiteral(" holds files of another user.");
            break;
        }
    }
    ::closedir(folder);
    return problem;
}

// Checks the folder open as `fd`, closes it to other users and checks what
// it holds.
std::optional<QString> checkOpenFolder(const QString &path, int fd)
{
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return systemProblem(path, errno);
    if (info.st_uid != ::geteuid())
        return path + QStringLiteral(" belongs to another user.");
    // The mode is tightened before the entries are listed: once it is 0700, other users can add
    // nothing that the listing would miss. A folder at 0755 is changed here; one already at 0700
    // is left alone.
    if ((info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        return systemProblem(path, errno);
    return checkEntries(path, fd);
}

} // namespace

std::optional<QString> ensurePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // The result is not checked, since a parent that is still missing makes the mkdir below fail
    // and be reported.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // EEXIST is no failure here: whatever already has that name goes on to the checks below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return systemProblem(path, errno);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            return path + QStringLiteral(" is not a folder of its own.");
        return systemProblem(path, errno);
    }
    std::optional<QString> problem = checkOpenFolder(path, fd);
    ::close(fd);
    return problem;
}

} // namespace scrivet
