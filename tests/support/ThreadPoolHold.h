#pragma once

#include "core/WorkPool.h"

#include <QSemaphore>
#include <QThreadPool>
#include <utility>

namespace scrivet::test {

// Keeps every worker of a thread pool (the application's work pool unless
// told otherwise) busy until released, so that work handed to the pool
// waits its turn: a test sees the state between the hand-over and the
// work's end, then lets it run.
class ThreadPoolHold {
public:
    explicit ThreadPoolHold(QThreadPool *pool = workPool()) : m_pool(pool), m_workers(pool->maxThreadCount())
    {
        for (int i = 0; i < m_workers; ++i)
            m_pool->start([this] { m_gate.acquire(); });
    }
    ~ThreadPoolHold() { release(); }
    ThreadPoolHold(const ThreadPoolHold &) = delete;
    ThreadPoolHold &operator=(const ThreadPoolHold &) = delete;

    // Lets the held workers go and waits until the pool has run what waited.
    void release()
    {
        m_gate.release(std::exchange(m_workers, 0));
        m_pool->waitForDone();
    }

private:
    QThreadPool *m_pool;
    int m_workers;
    QSemaphore m_gate;
};

} // namespace scrivet::test
