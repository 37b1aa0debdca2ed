#pragma once

#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

namespace scrivet::detail {

// Copies a store's write-ahead log back into the store file on a thread and a
// connection of its own, so that a save on the main thread ends with its
// commit, not with a second write of everything it wrote. Each commit syncs
// the log, so nothing saved waits on a checkpoint. Checkpoints are passive:
// they wait for no reader or writer, and what one cannot copy yet a later one
// does. Once the whole log is copied, the next commit starts it over.
class WalCheckpointer {
public:
    // A commit that leaves the log at least this many pages long asks for a
    // checkpoint (as SQLite's own automatic checkpoint does).
    static constexpr int pagesBeforeCheckpoint = 1000;

    // Takes over the checkpoints of `store`, a connection to the file at
    // `path` in write-ahead-log mode. None when a second connection cannot
    // open the file in that mode: `store` then keeps checkpointing itself.
    static std::unique_ptr<WalCheckpointer> attach(sqlite3 *store, const QString &path);

    // Hands the checkpoints back to `store`, waits for one under way and
    // closes the second connection, so that `store`, closed next, is the last
    // connection and ends the log as SQLite does on a clean close.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer &) = delete;
    WalCheckpointer &operator=(const WalCheckpointer &) = delete;

    // Asks for a checkpoint; one asked for and not begun yet answers both.
    void request();
    // Returns once no checkpoint is asked for or under way.
    void waitUntilIdle();

private:
    WalCheckpointer(sqlite3 *store, sqlite3 *own);
    static int afterCommit(void *self, sqlite3 *db, const char *name, int pages);
    void run();

    sqlite3 *m_store;
    sqlite3 *m_own;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    bool m_asked = false;
    bool m_running = false;
    bool m_stopping = false;
};

} // namespace scrivet::detail
