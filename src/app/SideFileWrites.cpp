/*
 * Does the side files' disk work: whole replacements go through the FileManager, while reserving
 * room and writing at an offset use file descriptors directly. Room reserved first gives a later
 * writeAt blocks the file already holds. A failed system call here becomes a FileError made from
 * errno, so errno must survive until the throw.
 */
#include "app/SideFileWrites.h"

#include "app/DescriptorWrites_p.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace scrivet {

namespace {

class DiskWrites final : public SideFileWrites {
public:
    explicit DiskWrites(FileManager files) : m_files(std::move(files)) { }

    void writeAtomically(const QByteArray &bytes, const QString &destination) const override
    {
        m_files.writeAtomically(bytes, destination);
    }

    void reserve(const QString &path, qint64 size) const override
    {
        // Without O_TRUNC, what an existing file holds stays; O_NOFOLLOW makes the open fail on a
        // symbolic link.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            throw FileError::fromErrno(FileError::Kind::write, path, errno);
        struct stat info { };
        bool ok = ::fstat(fd, &info) == 0;
        // The blocks are given now, not at the first write into them. Those
        // given before a failure go back: a disk short of room keeps the rest.
        if (ok && info.st_size < size) {
            // posix_fallocate returns its error instead of setting errno, so errno is set by hand,
            // after the ftruncate that could change it. A 4096-byte file asked to hold 10000 grows
            // to 10000, or is cut back to 4096 on failure.
            const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
            if (error != 0) {
                [[maybe_unused]] const int cut = ::ftruncate(fd, info.st_size);
                errno = error;
            }
            ok = error == 0 && ::fsync(fd) == 0;
        }
        if (!detail::closeKeepingError(fd, ok))
            throw FileError::fromErrno(FileError::Kind::write, path, errno);
    }

    void writeAt(const QString &path, qint64 offset, const QByteArray &bytes) const override
    {
        // No O_CREAT: a missing file is an error. Bytes outside the written range stay as they
        // were.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            throw FileError::fromErrno(FileError::Kind::write, path, errno);
        const bool ok = ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset) &&
            detail::writeAll(fd, bytes) && ::fsync(fd) == 0;
        if (!detail::closeKeepingError(fd, ok))
            throw FileError::fromErrno(FileError::Kind::write, path, errno);
    }

private:
    FileManager m_files;
};

} // namespace

void SideFileWrites::link(const QString &existing, const QString &name) const
{
    FileManager(QString()).link(existing, name);
}

qint64 SideFileWrites::freeSpace(const QString &folder) const
{
    struct statvfs info { };
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        throw FileError::fromErrno(FileError::Kind::read, folder, errno);
    // Blocks open to ordinary users, counted in f_frsize units: 1000 of 4096 bytes give 4096000.
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}

std::shared_ptr<const SideFileWrites> SideFileWrites::disk(FileManager files)
{
    return std::make_shared<DiskWrites>(std::move(files));
}

} // namespace scrivet
