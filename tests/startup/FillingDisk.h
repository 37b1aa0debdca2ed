#pragma once

#include "AtomicWriteWithNoRoom.h"
#include "app/FileError.h"
#include "app/FileManager.h"
#include "app/SideFileWrites.h"

#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <memory>

namespace scrivet::test {

// A disk that, once full, refuses every write that needs room it has not
// given yet, as the real one does with ENOSPC. Until then it has `free`
// bytes free, whatever the machine's disk has: a reservation of more is
// refused too. It counts the reservations that asked it for room. Safe to
// fill from one thread while a worker writes.
class FillingDisk final : public SideFileWrites {
public:
    std::shared_ptr<std::atomic<bool>> full = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<qint64>> free = std::make_shared<std::atomic<qint64>>(qint64(1) << 40);
    std::shared_ptr<std::atomic<int>> roomAsked = std::make_shared<std::atomic<int>>(0);

    void writeAtomically(const QByteArray &bytes, const QString &destination) const override
    {
        if (*full)
            writeAtomicallyWithNoRoom(destination);
        m_disk->writeAtomically(bytes, destination);
    }
    void reserve(const QString &path, qint64 size) const override
    {
        const qint64 more = size - QFileInfo(path).size();
        if (more > 0)
            ++*roomAsked;
        if (more > 0 && (*full || more > *free))
            throw FileError::fromErrno(FileError::Kind::write, path, ENOSPC);
        m_disk->reserve(path, size);
    }
    void writeAt(const QString &path, qint64 offset, const QByteArray &bytes) const override
    {
        if (*full && QFileInfo(path).size() < offset + bytes.size())
            throw FileError::fromErrno(FileError::Kind::write, path, ENOSPC);
        m_disk->writeAt(path, offset, bytes);
    }
    qint64 freeSpace(const QString &) const override { return *full ? 0 : free->load(); }

private:
    std::shared_ptr<const SideFileWrites> m_disk = SideFileWrites::disk(FileManager(QString()));
};

} // namespace scrivet::test
