#pragma once

#include <QSemaphore>
#include <QThreadPool>
#include <utility>

namespace scrivet::test {

// Keeps every worker of the global thread pool busy until released, so that
// work handed to the pool waits its turn: a test sees the state between the
// hand-over and the work's end, then lets it run.
class ThreadPoolHold {
public:
    ThreadPoolHold() : m_workers(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_workers; ++i)
            QThreadPool::globalInstance()->start([this] { m_gate.acquire(); });
    }
    ~ThreadPoolHold() { release(); }
    ThreadPoolHold(const ThreadPoolHold &) = delete;
    ThreadPoolHold &operator=(const ThreadPoolHold &) = delete;

    // Lets the held workers go and waits until the pool has run what waited.
    void release()
    {
        m_gate.release(std::exchange(m_workers, 0));
        QThreadPool::globalInstance()->waitForDone();
    }

private:
    int m_workers;
    QSemaphore m_gate;
};

} // namespace scrivet::test
