#include "core/WorkPool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <utility>

namespace scrivet {

namespace {

// One of the application's pools, made at its first use.
struct OwnPool {
    const char *name;
    int (*threads)();
    QThreadPool *current = nullptr;
};

QBasicMutex poolLock;
OwnPool work{"Scrivet work pool", [] { return std::max(1, QThread::idealThreadCount() - 1); }};
OwnPool writes{"Scrivet write pool", [] { return 2; }};
bool drainedAtEnd = false;
// Whether the last end of the pools left work running past its limit.
bool workLeftRunning = false;

// Runs from the application object's destructor, before the GUI is torn
// down: what is still running ends first, unless it does not end in time.
// Work an earlier end (a quit's) already waited for as long as it may is
// not waited for a second time.
void drainPools()
{
    if (!workLeftRunning)
        endBackgroundPools(backgroundPoolsWaitAtEnd);
}

QThreadPool *poolOf(OwnPool &pool)
{
    const QMutexLocker locker(&poolLock);
    if (!pool.current) {
        pool.current = new QThreadPool;
        pool.current->setObjectName(QString::fromLatin1(pool.name));
        pool.current->setMaxThreadCount(pool.threads());
        if (!std::exchange(drainedAtEnd, true))
            qAddPostRoutine(drainPools);
    }
    return pool.current;
}

// Waits for the pool's work until `deadline`, then lets it go; keeps it when
// the work still runs.
bool endPool(OwnPool &pool, QDeadlineTimer deadline)
{
    // Out of reach first, so that nothing new is queued on it meanwhile.
    QThreadPool *ending = nullptr;
    {
        const QMutexLocker locker(&poolLock);
        ending = std::exchange(pool.current, nullptr);
    }
    if (!ending)
        return true;
    if (ending->waitForDone(int(deadline.remainingTime()))) {
        delete ending;
        return true;
    }
    const QMutexLocker locker(&poolLock);
    if (!pool.current)
        pool.current = ending;
    return false;
}

} // namespace

QThreadPool *workPool()
{
    return poolOf(work);
}

QThreadPool *writePool()
{
    return poolOf(writes);
}

bool endBackgroundPools(std::chrono::milliseconds limit)
{
    // One deadline for both: the pools' work runs meanwhile, so the second
    // wait is only for what the first did not already see end.
    const QDeadlineTimer deadline(limit);
    const bool written = endPool(writes, deadline);
    const bool worked = endPool(work, deadline);
    workLeftRunning = !(written && worked);
    if (!workLeftRunning)
        return true;
    qWarning("[WorkPool] Work still ran after %lld ms; it is left to end with the process.",
             static_cast<long long>(limit.count()));
    return false;
}

} // namespace scrivet
