#pragma once

#include "core/WorkPool.h"

#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <utility>

namespace scrivet::test {

// A worker of one of the application's pools (the work pool unless told
// otherwise) that does not end until released, as a stuck one would not:
// running once made, with the pools' warning about work they were left
// waiting for expected. Released at the latest when it goes.
class StuckWorker {
public:
    explicit StuckWorker(QThreadPool *pool = workPool()) : m_pool(pool)
    {
        m_pool->start([this] {
            m_started.release();
            m_release.acquire();
        });
        m_started.acquire();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[WorkPool\\] Work still ran")));
    }
    ~StuckWorker() { release(); }
    StuckWorker(const StuckWorker &) = delete;
    StuckWorker &operator=(const StuckWorker &) = delete;

    // The pool it was started on.
    QThreadPool *pool() const { return m_pool; }
    // Lets the worker end.
    void release()
    {
        if (!std::exchange(m_released, true))
            m_release.release();
    }

private:
    QThreadPool *m_pool;
    QSemaphore m_started;
    QSemaphore m_release;
    bool m_released = false;
};

} // namespace scrivet::test
