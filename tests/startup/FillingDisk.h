#pragma once

#include "app/FileError.h"
#include "app/FileManager.h"
#include "app/SideFileWrites.h"

#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <memory>

namespace scrivet::test {

// A disk that, once full, refuses every write that needs room it has not
// given yet, as the real one does with ENOSPC. Safe to fill from one thread
// while a worker writes.
class FillingDisk final : public SideFileWrites {
public:
    std::shared_ptr<std::atomic<bool>> full = std::make_shared<std::atomic<bool>>(false);

    void writeAtomically(const QByteArray &bytes, const QString &destination) const override
    {
        if (*full)
            throw FileError::fromErrno(FileError::Kind::write, FileManager::temporaryPathFor(destination), ENOSPC);
        m_disk->writeAtomically(bytes, destination);
    }
    void reserve(const QString &path, qint64 size) const override
    {
        if (*full && QFileInfo(path).size() < size)
            throw FileError::fromErrno(FileError::Kind::write, path, ENOSPC);
        m_disk->reserve(path, size);
    }
    void writeAt(const QString &path, qint64 offset, const QByteArray &bytes) const override
    {
        if (*full && QFileInfo(path).size() < offset + bytes.size())
            throw FileError::fromErrno(FileError::Kind::write, path, ENOSPC);
        m_disk->writeAt(path, offset, bytes);
    }

private:
    std::shared_ptr<const SideFileWrites> m_disk = SideFileWrites::disk(FileManager(QString()));
};

} // namespace scrivet::test
