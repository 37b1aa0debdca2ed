#pragma once

// Folders that fail in the ways a writer's disk can: read-only, full, or
// limited to a few bytes per file. Mounts need root; as another user the
// read-only folder falls back to permissions and the full disk is skipped.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scrivet::test {

inline bool isRoot()
{
    return ::geteuid() == 0;
}

// A small tmpfs mounted on `path` (created when missing), unmounted again
// when this goes. `mounted()` is false when the mount was refused.
class MountedFolder {
public:
    MountedFolder(const QString &path, const QByteArray &options, unsigned long flags = 0)
        : m_path(QFile::encodeName(path))
    {
        QDir().mkpath(path);
        m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", flags, options.constData()) == 0;
    }
    ~MountedFolder()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    MountedFolder(const MountedFolder &) = delete;
    MountedFolder &operator=(const MountedFolder &) = delete;

    bool mounted() const { return m_mounted; }

private:
    QByteArray m_path;
    bool m_mounted = false;
};

// `path` made a folder nobody can write into: an empty read-only mount as
// root (permissions do not stop root), mode 0555 otherwise.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &path) : m_path(path)
    {
        QDir().mkpath(path);
        if (isRoot())
            m_mount = std::make_unique<MountedFolder>(path, QByteArray("size=64k"), MS_RDONLY);
        else
            ::chmod(QFile::encodeName(path).constData(), 0555);
    }
    ~ReadOnlyFolder()
    {
        if (!m_mount)
            ::chmod(QFile::encodeName(m_path).constData(), 0755);
    }

    bool ready() const { return !m_mount || m_mount->mounted(); }

private:
    QString m_path;
    std::unique_ptr<MountedFolder> m_mount;
};

// While this lives, no file of this process may grow past `bytes`: a write
// beyond fails with EFBIG, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
    void (*m_previousHandler)(int) = SIG_DFL;
};

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every entry of a folder, hidden ones included, by name.
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace scrivet::test
