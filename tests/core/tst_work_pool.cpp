#include "StuckWorker.h"
#include "core/WorkPool.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

using namespace scrivet;
using namespace scrivet::test;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Set for a run of this program that leaves a worker stuck for good, to
// see that the program still ends: "work" on the work pool, "write" on the
// write pool.
constexpr char leaveAStuckWorker[] = "SCRIVET_TEST_LEAVE_A_STUCK_WORKER";
// Set beside it for a run that ends the pools once before the program's
// end, as a quit does.
constexpr char endThePoolsFirst[] = "SCRIVET_TEST_END_THE_POOLS_FIRST";

// The application's pool a row names.
QThreadPool *namedPool(QByteArrayView name)
{
    return name == "write" ? writePool() : workPool();
}

} // namespace

class WorkPoolTest : public QObject {
    Q_OBJECT

    // A row for each of the application's pools.
    static void pools()
    {
        QTest::addColumn<QByteArray>("pool");
        QTest::newRow("work pool") << "work"_ba;
        QTest::newRow("write pool") << "write"_ba;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet(leaveAStuckWorker))
            return;
        auto *never = new QSemaphore;
        namedPool(qgetenv(leaveAStuckWorker))->start([never] { never->acquire(); });
        if (qEnvironmentVariableIsSet(endThePoolsFirst))
            QVERIFY(!endBackgroundPools(20ms));
    }

    // The application's pool keeps a processor for the main thread and is
    // not Qt's own; its writes have a pool of their own.
    void leavesAProcessorAndTheGlobalPool()
    {
        QVERIFY(workPool() != QThreadPool::globalInstance());
        QCOMPARE(workPool(), workPool());
        QCOMPARE(workPool()->maxThreadCount(), std::max(1, QThread::idealThreadCount() - 1));
        QVERIFY(writePool() != QThreadPool::globalInstance());
        QVERIFY(writePool() != workPool());
        QCOMPARE(writePool(), writePool());
    }

    void aBusyWorkPoolDoesNotHoldTheGlobalPool_data()
    {
        QTest::addColumn<bool>("write");
        QTest::newRow("a paint's fills") << false;
        QTest::newRow("writes") << true;
    }

    // With every worker of the application's pool busy, Qt's global pool
    // (which splits a paint's large fills) and the write pool still run
    // what they are given at once, and the work queued on the application's
    // pool runs later.
    void aBusyWorkPoolDoesNotHoldTheGlobalPool()
    {
        QFETCH(bool, write);
        QThreadPool *free = write ? writePool() : QThreadPool::globalInstance();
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
        const int fills = free->maxThreadCount();
        for (int i = 0; i < fills; ++i)
            free->start([&filled] { filled.release(); });
        QVERIFY(filled.tryAcquire(fills, 30000));
        QVERIFY(!queued.isFinished());

        release.release(workers);
        QCOMPARE(queued.result(), 1);
        workPool()->waitForDone();
    }

    void aStuckWorkerHoldsTheEndOnlySoLong_data() { pools(); }

    // Ending the pools waits for their work only so long: a stuck worker is
    // left running with its pool, which ends once the worker has.
    void aStuckWorkerHoldsTheEndOnlySoLong()
    {
        QFETCH(QByteArray, pool);
        StuckWorker worker(namedPool(pool));
        QVERIFY(!endBackgroundPools(20ms));
        QCOMPARE(namedPool(pool), worker.pool());
        QCOMPARE(worker.pool()->activeThreadCount(), 1);
        worker.release();
        QVERIFY(endBackgroundPools(60s));
    }

    void aProgramEndsWithAStuckWorker_data()
    {
        QTest::addColumn<QByteArray>("pool");
        QTest::addColumn<bool>("endedFirst");
        QTest::newRow("work pool") << "work"_ba << false;
        QTest::newRow("write pool") << "write"_ba << false;
        QTest::newRow("work pool, ended first as by a quit") << "work"_ba << true;
        QTest::newRow("write pool, ended first as by a quit") << "write"_ba << true;
    }

    // A program whose worker never ends still ends, once the pools have
    // been waited for as long as they may: by the end of its application
    // object, or only once by an end of the pools before it.
    void aProgramEndsWithAStuckWorker()
    {
        QFETCH(QByteArray, pool);
        QFETCH(bool, endedFirst);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(leaveAStuckWorker), QString::fromLatin1(pool));
        if (endedFirst)
            environment.insert(QString::fromLatin1(endThePoolsFirst), QStringLiteral("1"));
        program.setProcessEnvironment(environment);
        // A warning inside a test goes to the test's log, one after it to
        // the error output.
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("work_pool"), QStringLiteral("leavesAProcessorAndTheGlobalPool")});
        QVERIFY(program.waitForStarted());
        const bool ended = program.waitForFinished(60000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, "the program did not end");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(program.readAll().count("[WorkPool] Work still ran"), 1);
    }
};

QTEST_MAIN(WorkPoolTest)
#include "tst_work_pool.moc"
