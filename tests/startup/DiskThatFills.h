/*
 * Wraps SQLite's default file system in a shim that passes calls through but turns down those
 * needing new room while a test says the disk is full. The constructor registers the shim as the
 * default, so later connections reach open(), which puts a File header before the real file and
 * gives SQLite a shared method table. The table's lambdas find the real file and this object
 * through that header. A refusal is kept in m_lastError for lastError() to report. Make the object
 * before the connections and close them before it goes, since SQLite keeps pointers into it.
 */
#pragma once

#include <QString>
#include <atomic>
#include <cerrno>
#include <functional>
#include <sqlite3.h>

namespace scrivet::test {

// SQLite's own file system over a disk that may be full: while `full()`
// says so, growing the shared-memory index or writing past a file's end
// fails as the disk's ENOSPC does. The index may be left out, as the
// memory a full disk still maps when it is not a file of its own: a store
// then opens on it, and its saves fail. Made the default file system while
// it lives, so every connection of the process goes through it.
class DiskThatFills {
public:
    enum class Index { fills, hasRoom };

    explicit DiskThatFills(std::function<bool()> full, Index index = Index::fills)
        : m_full(std::move(full))
        , m_index(index)
    {
        m_real = sqlite3_vfs_find(nullptr);
        m_vfs = *m_real;
        m_vfs.zName = "scrivet-disk-that-fills";
        // SQLite allocates szOsFile bytes for each file it opens: the header, then what the real
        // file system needs. A header of 24 bytes and a real size of 120 make 144.
        m_vfs.szOsFile = int(sizeof(File)) + m_real->szOsFile;
        m_vfs.pAppData = this;
        m_vfs.xOpen = &open;
        m_vfs.xGetLastError = &lastError;
        m_vfs.pNext = nullptr;
        m_methods = {};
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~DiskThatFills()
    {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(m_real, 1);
    }
    // pAppData and SQLite's list of file systems hold this object's address, so it must stay where
    // it was made.
    DiskThatFills(const DiskThatFills &) = delete;
    DiskThatFills &operator=(const DiskThatFills &) = delete;

private:
    // base comes first, so SQLite's sqlite3_file pointer is also a pointer to the File, which
    // fileOf() relies on.
    struct File {
        sqlite3_file base;
        DiskThatFills *disk;
        sqlite3_file *real;
    };

    static DiskThatFills &diskOf(sqlite3_vfs *vfs) { return *static_cast<DiskThatFills *>(vfs->pAppData); }
    static File &fileOf(sqlite3_file *file) { return *reinterpret_cast<File *>(file); }
    static sqlite3_file *realOf(sqlite3_file *file) { return fileOf(file).real; }

    // Records the error as it refuses, so ask it last in a condition, once the call is known to
    // need room.
    bool refuses()
    {
        if (!m_full())
            return false;
        m_lastError = ENOSPC;
        return true;
    }

    static int open(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
    {
        DiskThatFills &disk = diskOf(vfs);
        File &shim = fileOf(file);
        shim.disk = &disk;
        shim.real = reinterpret_cast<sqlite3_file *>(&shim + 1);
        shim.base.pMethods = nullptr;
        const int rc = disk.m_real->xOpen(disk.m_real, name, shim.real, flags, outFlags);
        // SQLite calls xClose only on a file whose pMethods is set. The shim's stays null just
        // when the real one's does, so a failed open that still needs closing gets it.
        if (!shim.real->pMethods)
            return rc;
        disk.adoptMethods(*shim.real->pMethods);
        shim.base.pMethods = &disk.m_methods;
        return rc;
    }

    static int lastError(sqlite3_vfs *vfs, int size, char *text)
    {
        DiskThatFills &disk = diskOf(vfs);
        return disk.m_lastError ? disk.m_lastError.load() : disk.m_real->xGetLastError(disk.m_real, size, text);
    }

    // Every call goes to the real file but those that would take room.
    void adoptMethods(const sqlite3_io_methods &real)
    {
        // The first file opened fills the table, and iVersion is zero until then. Later files
        // share it, so the lambdas go through each file's own pMethods.
        if (m_methods.iVersion)
            return;
        m_methods = real;
        m_methods.xClose = [](sqlite3_file *f) { return realOf(f)->pMethods->xClose(realOf(f)); };
        m_methods.xRead = [](sqlite3_file *f, void *data, int amount, sqlite3_int64 offset) {
            return realOf(f)->pMethods->xRead(realOf(f), data, amount, offset);
        };
        m_methods.xWrite = [](sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset) {
            sqlite3_int64 size = 0;
            realOf(f)->pMethods->xFileSize(realOf(f), &size);
            // In a file of 4096 bytes, rewriting all of it from offset 0 ends at 4096 and passes
            // even on a full disk; the same amount at offset 4096 ends at 8192 and is refused.
            if (offset + amount > size && fileOf(f).disk->refuses())
                return SQLITE_FULL;
            return realOf(f)->pMethods->xWrite(realOf(f), data, amount, offset);
        };
        m_methods.xTruncate = [](sqlite3_file *f, sqlite3_int64 size) {
            return realOf(f)->pMethods->xTruncate(realOf(f), size);
        };
        m_methods.xSync = [](sqlite3_file *f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); };
        m_methods.xFileSize = [](sqlite3_file *f, sqlite3_int64 *size) {
            return realOf(f)->pMethods->xFileSize(realOf(f), size);
        };
        m_methods.xLock = [](sqlite3_file *f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); };
        m_methods.xUnlock = [](sqlite3_file *f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); };
        m_methods.xCheckReservedLock = [](sqlite3_file *f, int *out) {
            return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
        };
        m_methods.xFileControl = [](sqlite3_file *f, int op, void *arg) {
            return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
        };
        m_methods.xSectorSize = [](sqlite3_file *f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); };
        m_methods.xDeviceCharacteristics = [](sqlite3_file *f) {
            return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
        };
        m_methods.xShmMap = [](sqlite3_file *f, int page, int pageSize, int extend, void volatile **mapped) {
            // With extend at zero SQLite only looks for a region that already exists, which takes
            // no room. With Index::hasRoom the disk is not even asked, and the index grows.
            if (extend && fileOf(f).disk->m_index == Index::fills && fileOf(f).disk->refuses())
                return SQLITE_IOERR_SHMSIZE;
            return realOf(f)->pMethods->xShmMap(realOf(f), page, pageSize, extend, mapped);
        };
        m_methods.xShmLock = [](sqlite3_file *f, int offset, int n, int flags) {
            return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
        };
        m_methods.xShmBarrier = [](sqlite3_file *f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); };
        m_methods.xShmUnmap = [](sqlite3_file *f, int deleteFlag) {
            return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
        };
        m_methods.xFetch = [](sqlite3_file *f, sqlite3_int64 offset, int amount, void **pages) {
            return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, pages);
        };
        m_methods.xUnfetch = [](sqlite3_file *f, sqlite3_int64 offset, void *page) {
            return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
        };
    }

    std::function<bool()> m_full;
    Index m_index;
    sqlite3_vfs *m_real = nullptr;
    sqlite3_vfs m_vfs{};
    sqlite3_io_methods m_methods{};
    // Atomic, since connections on several threads may go through this one file system.
    std::atomic<int> m_lastError{0};
};

} // namespace scrivet::test
