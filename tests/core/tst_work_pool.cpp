#include "core/WorkPool.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

using namespace scrivet;

class WorkPoolTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The application's pool keeps a processor for the main thread and is
    // not Qt's own.
    void leavesAProcessorAndTheGlobalPool()
    {
        QVERIFY(workPool() != QThreadPool::globalInstance());
        QCOMPARE(workPool(), workPool());
        QCOMPARE(workPool()->maxThreadCount(), std::max(1, QThread::idealThreadCount() - 1));
    }

    // With every worker of the application's pool busy, Qt's global pool
    // (which splits a paint's large fills) still runs what it is given at
    // once, and the work queued on the application's pool runs later.
    void aBusyWorkPoolDoesNotHoldTheGlobalPool()
    {
        QSemaphore busy;
        QSemaphore release;
        const int workers = workPool()->maxThreadCount();
        for (int i = 0; i < workers; ++i) {
            workPool()->start([&busy, &release] {
                busy.release();
                release.acquire();
            });
        }
        busy.acquire(workers);
        QFuture<int> queued = QtConcurrent::run(workPool(), [] { return 1; });

        QSemaphore filled;
        const int fills = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < fills; ++i)
            QThreadPool::globalInstance()->start([&filled] { filled.release(); });
        QVERIFY(filled.tryAcquire(fills, 30000));
        QVERIFY(!queued.isFinished());

        release.release(workers);
        QCOMPARE(queued.result(), 1);
        workPool()->waitForDone();
    }
};

QTEST_MAIN(WorkPoolTest)
#include "tst_work_pool.moc"
