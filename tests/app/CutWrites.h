#pragma once

#include "AtomicWriteWithNoRoom.h"
#include "app/FileError.h"
#include "app/FileManager.h"
#include "app/SideFileWrites.h"

#include <QFile>
#include <memory>
#include <optional>

namespace scrivet::test {

// Thrown where a write is cut, as the process killed there would stop.
struct KilledDuringTheWrite { };

// The real disk, where the next write of a side file can be cut after its
// first bytes as a killed process leaves it: the bytes counted across the
// write's calls (an atomic write's go into its temporary file, never
// renamed) reach the disk, the rest do not, and KilledDuringTheWrite is
// thrown. On a full disk an atomic write finds no room, as the real one
// does.
class CutWrites final : public SideFileWrites {
public:
    explicit CutWrites(bool full = false) : m_full(full) { }

    void setFull(bool full) { m_full = full; }
    // Cuts the writes from now on after `bytes` bytes in all.
    void cutAfter(qint64 bytes) { m_left = bytes; }
    // The bytes written into files in place since the last call.
    qint64 takeWrittenInPlace() { return std::exchange(m_writtenInPlace, 0); }

    void writeAtomically(const QByteArray &bytes, const QString &destination) const override
    {
        if (m_full)
            writeAtomicallyWithNoRoom(destination);
        const std::optional<qint64> cut = cutIn(bytes.size());
        if (!cut) {
            m_disk->writeAtomically(bytes, destination);
            return;
        }
        QFile temporary(FileManager::temporaryPathFor(destination));
        if (!temporary.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw FileError(FileError::Kind::write, temporary.fileName(), temporary.errorString());
        temporary.write(bytes.left(*cut));
        temporary.close();
        throw KilledDuringTheWrite{};
    }
    void reserve(const QString &path, qint64 size) const override { m_disk->reserve(path, size); }
    void writeAt(const QString &path, qint64 offset, const QByteArray &bytes) const override
    {
        const std::optional<qint64> cut = cutIn(bytes.size());
        m_writtenInPlace += cut.value_or(bytes.size());
        if (!cut) {
            m_disk->writeAt(path, offset, bytes);
            return;
        }
        if (*cut > 0)
            m_disk->writeAt(path, offset, bytes.left(*cut));
        throw KilledDuringTheWrite{};
    }

private:
    // The bytes of a call of `size` that reach the disk when the cut falls
    // in it (or at its end); none when the whole call goes through.
    std::optional<qint64> cutIn(qint64 size) const
    {
        if (!m_left)
            return std::nullopt;
        if (*m_left > size) {
            *m_left -= size;
            return std::nullopt;
        }
        return std::exchange(m_left, std::nullopt);
    }

    bool m_full;
    mutable std::optional<qint64> m_left;
    mutable qint64 m_writtenInPlace = 0;
    std::shared_ptr<const SideFileWrites> m_disk = SideFileWrites::disk(FileManager(QString()));
};

} // namespace scrivet::test
