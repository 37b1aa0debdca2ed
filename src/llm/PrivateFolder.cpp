#include "llm/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scrivet {

namespace {

QString systemProblem(const QString &path, int error)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

// Checks the folder open as `fd` and closes it to other users.
std::optional<QString> checkOpenFolder(const QString &path, int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return systemProblem(path, errno);
    if (info.st_uid != ::geteuid())
        return path + QStringLiteral(" belongs to another user.");
    if ((info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        return systemProblem(path, errno);
    return std::nullopt;
}

} // namespace

std::optional<QString> ensurePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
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
