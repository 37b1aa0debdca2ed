#pragma once

#include "app/FileManager.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace scrivet {

// The writes a side file beside the store makes on the disk, apart so that a
// test can stand in a disk that has no room left. Every call throws FileError.
class SideFileWrites {
public:
    virtual ~SideFileWrites() = default;

    // As FileManager::writeAtomically, for the owner only.
    virtual void writeAtomically(const QByteArray &bytes, const QString &destination) const = 0;
    // Makes the file at `path` hold at least `size` bytes the disk has
    // already given it, flushed to disk; a larger file is left as it is. On
    // failure the file keeps the size it had.
    virtual void reserve(const QString &path, qint64 size) const = 0;
    // Writes the bytes into the existing file at `path` from `offset` on,
    // leaving the rest of it as it is, and flushes it: within the file's
    // size, this asks the disk for no new room.
    virtual void writeAt(const QString &path, qint64 offset, const QByteArray &bytes) const = 0;
    // As FileManager::link.
    virtual void link(const QString &existing, const QString &name) const;
    // The bytes the disk holding `folder` has free for the owner's files:
    // the real disk's, unless a stand-in tells of a disk of its own.
    virtual qint64 freeSpace(const QString &folder) const;

    // The real disk, through `files`.
    static std::shared_ptr<const SideFileWrites> disk(FileManager files = FileManager());
};

} // namespace scrivet
