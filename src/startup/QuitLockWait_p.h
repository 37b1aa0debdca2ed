#pragma once

#include "store/Context.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <functional>

namespace scrivet::detail {

// The one wait the saves at a quit share for a lock another program holds
// on the store: the first save may wait up to `limit`, a later one only what
// is left of it, and once a save has failed none waits again. A write aside
// under way ends, and its outcome is taken in, before the wait starts: its
// failure (under the short wait of the moment it began) is not the quit's,
// and the quit's first save writes its changes again with the whole wait.
// Main thread only; lives no longer than the quit.
class QuitLockWait {
public:
    // Sets how long the store's next saves wait for the lock.
    using SetWait = std::function<void(store::Context &, std::chrono::milliseconds)>;

    QuitLockWait(store::Context &context, std::chrono::milliseconds limit, SetWait setWait)
        : m_context(context)
        , m_limit(limit)
        , m_setWait(std::move(setWait))
    {
        if (!m_setWait)
            m_setWait = [](store::Context &store, std::chrono::milliseconds wait) { store.setBusyTimeout(wait); };
        m_context.finishWriting();
        m_elapsed.start();
        m_setWait(m_context, m_limit);
        m_saved = QObject::connect(&m_context, &store::Context::didSave, &m_context, [this] {
            if (!m_spent)
                m_setWait(m_context,
                          std::max(m_limit - std::chrono::milliseconds(m_elapsed.elapsed()),
                                   std::chrono::milliseconds::zero()));
        });
        m_failed = QObject::connect(&m_context, &store::Context::saveFailed, &m_context, [this] {
            if (m_spent)
                return;
            m_spent = true;
            m_setWait(m_context, std::chrono::milliseconds::zero());
        });
    }

    ~QuitLockWait()
    {
        QObject::disconnect(m_saved);
        QObject::disconnect(m_failed);
    }

    QuitLockWait(const QuitLockWait &) = delete;
    QuitLockWait &operator=(const QuitLockWait &) = delete;

    // Whether a save of the quit has failed: the others wait no more.
    bool isSpent() const { return m_spent; }

private:
    store::Context &m_context;
    std::chrono::milliseconds m_limit;
    SetWait m_setWait;
    QElapsedTimer m_elapsed;
    bool m_spent = false;
    QMetaObject::Connection m_saved;
    QMetaObject::Connection m_failed;
};

} // namespace scrivet::detail
