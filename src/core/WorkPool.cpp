#include "core/WorkPool.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <utility>

namespace scrivet {

namespace {

QBasicMutex poolLock;
QThreadPool *current = nullptr;

// Runs from the application object's destructor, before the GUI is torn
// down: what is still running ends first, unless it does not end in time.
void drainWorkPool()
{
    endWorkPool(workPoolWaitAtEnd);
}

} // namespace

QThreadPool *workPool()
{
    const QMutexLocker locker(&poolLock);
    if (!current) {
        current = new QThreadPool;
        current->setObjectName(QStringLiteral("Scrivet work pool"));
        current->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        qAddPostRoutine(drainWorkPool);
    }
    return current;
}

bool endWorkPool(std::chrono::milliseconds limit)
{
    // Out of reach first, so that nothing new is queued on it meanwhile.
    QThreadPool *pool = nullptr;
    {
        const QMutexLocker locker(&poolLock);
        pool = std::exchange(current, nullptr);
    }
    if (!pool)
        return true;
    if (pool->waitForDone(int(limit.count()))) {
        delete pool;
        return true;
    }
    qWarning("[WorkPool] Work still ran after %lld ms; it is left to end with the process.",
             static_cast<long long>(limit.count()));
    const QMutexLocker locker(&poolLock);
    if (!current)
        current = pool;
    return false;
}

} // namespace scrivet
