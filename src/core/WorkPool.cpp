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
// down: what is still running ends first. A later call makes a new pool.
void drainWorkPool()
{
    QThreadPool *pool = nullptr;
    {
        const QMutexLocker locker(&poolLock);
        pool = std::exchange(current, nullptr);
    }
    if (!pool)
        return;
    pool->waitForDone();
    delete pool;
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

} // namespace scrivet
