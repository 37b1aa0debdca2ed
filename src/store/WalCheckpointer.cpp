#include "store/WalCheckpointer_p.h"

#include <QByteArray>
#include <QtGlobal>
#include <sqlite3.h>
#include <system_error>

namespace scrivet::detail {

namespace {

// The journal mode `db` finds the file in, read from the file itself.
QByteArray journalModeOf(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    QByteArray mode;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        mode = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return mode;
}

} // namespace

std::unique_ptr<WalCheckpointer> WalCheckpointer::attach(sqlite3 *store, const QString &path)
{
    if (journalModeOf(store) != "wal")
        return nullptr;
    sqlite3 *own = nullptr;
    // The copy into the store file is synced before the log may start over.
    const bool ready = sqlite3_open_v2(path.toUtf8().constData(), &own, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(own, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) == SQLITE_OK &&
        journalModeOf(own) == "wal";
    if (!ready) {
        sqlite3_close_v2(own);
        return nullptr;
    }
    std::unique_ptr<WalCheckpointer> checkpointer(new WalCheckpointer(store, own));
    // The hook takes the place of SQLite's own checkpoint after a commit.
    sqlite3_wal_hook(store, &WalCheckpointer::afterCommit, checkpointer.get());
    return checkpointer;
}

WalCheckpointer::WalCheckpointer(sqlite3 *store, sqlite3 *own) : m_store(store), m_own(own)
{
}

WalCheckpointer::~WalCheckpointer()
{
    // Replaces the hook, so no commit reaches this object once it is gone.
    sqlite3_wal_autocheckpoint(m_store, pagesBeforeCheckpoint);
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    sqlite3_close_v2(m_own);
}

int WalCheckpointer::afterCommit(void *self, sqlite3 *, const char *, int pages)
{
    if (pages >= pagesBeforeCheckpoint)
        static_cast<WalCheckpointer *>(self)->request();
    return SQLITE_OK;
}

void WalCheckpointer::request()
{
    std::unique_lock lock(m_mutex);
    if (m_stopping)
        return;
    m_asked = true;
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread(&WalCheckpointer::run, this);
        } catch (const std::system_error &) {
            // Without a thread of its own, the store copies its log itself.
            m_asked = false;
            lock.unlock();
            sqlite3_wal_checkpoint_v2(m_store, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            return;
        }
    }
    lock.unlock();
    m_wake.notify_one();
}

void WalCheckpointer::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return (!m_asked || m_stopping) && !m_running; });
}

void WalCheckpointer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_asked || m_stopping; });
        if (m_stopping)
            break;
        m_asked = false;
        m_running = true;
        lock.unlock();
        const int rc = sqlite3_wal_checkpoint_v2(m_own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        // Busy: another connection is checkpointing; a later commit asks again.
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            qWarning("[Store] Could not copy the log into the store file: %s", sqlite3_errmsg(m_own));
        lock.lock();
        m_running = false;
        m_idle.notify_all();
    }
    m_idle.notify_all();
}

} // namespace scrivet::detail
