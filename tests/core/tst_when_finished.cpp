#include "core/WhenFinished.h"
#include "core/WorkPool.h"

#include <QCoreApplication>
#include <QPromise>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>

using namespace scrivet;

namespace {

// What `done` may take: the finished future, the result, or nothing.
enum class DoneForm { future, result, nothing };

// How the future ended.
enum class Ending { result, cancelled, failed };

void drainPosted()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Counts the runs of `done` in the form asked for.
void countRuns(QObject *receiver, QFuture<int> future, DoneForm form, int &runs)
{
    switch (form) {
    case DoneForm::future: whenFinished(receiver, future, [&runs](QFuture<int>) { ++runs; }); break;
    case DoneForm::result: whenFinished(receiver, future, [&runs](const int &) { ++runs; }); break;
    case DoneForm::nothing: whenFinished(receiver, future, [&runs] { ++runs; }); break;
    }
}

QFuture<int> endedFuture(Ending ending)
{
    QPromise<int> promise;
    promise.start();
    if (ending == Ending::result)
        promise.addResult(7);
    else if (ending == Ending::failed)
        promise.setException(std::make_exception_ptr(std::runtime_error("unreadable")));
    else
        promise.future().cancel();
    promise.finish();
    return promise.future();
}

} // namespace

class WhenFinishedTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void receiverGoneWhileTheWorkerRuns_data()
    {
        QTest::addColumn<DoneForm>("form");
        QTest::newRow("the future") << DoneForm::future;
        QTest::newRow("the result") << DoneForm::result;
        QTest::newRow("nothing") << DoneForm::nothing;
    }

    // The receiver is deleted while its worker runs: the worker ends as it
    // would, and nothing is delivered to the receiver that is gone.
    void receiverGoneWhileTheWorkerRuns()
    {
        QFETCH(DoneForm, form);
        QSemaphore started;
        QSemaphore go;
        QFuture<int> work = QtConcurrent::run(workPool(), [&started, &go] {
            started.release();
            go.acquire();
            return 7;
        });
        started.acquire();
        auto *receiver = new QObject;
        int runs = 0;
        countRuns(receiver, work, form, runs);
        delete receiver;
        go.release();
        work.waitForFinished();
        drainPosted();
        QCOMPARE(runs, 0);
        QCOMPARE(work.result(), 7);
    }

    // A future already finished when it is attached is delivered later, from
    // the event loop, and once.
    void anAlreadyFinishedFutureLandsOnceLater()
    {
        QObject receiver;
        QList<int> landed;
        whenFinished(&receiver, QtFuture::makeReadyFuture(7), [&landed](const int &value) { landed.append(value); });
        QVERIFY(landed.isEmpty());
        drainPosted();
        QCOMPARE(landed, QList<int>{7});
        drainPosted();
        QCOMPARE(landed, QList<int>{7});
    }

    // Workers that end just as they are attached, many times over: each
    // lands exactly once.
    void workEndingAsItIsAttachedLandsOnce()
    {
        QObject receiver;
        constexpr int rounds = 300;
        QList<int> landed(rounds, 0);
        for (int i = 0; i < rounds; ++i) {
            const QFuture<int> work = QtConcurrent::run(workPool(), [i] { return i; });
            whenFinished(&receiver, work, [&landed](const int &index) { ++landed[index]; });
        }
        workPool()->waitForDone();
        drainPosted();
        QCOMPARE(landed.count(1), rounds);
    }

    void runsWhenAThenContinuationWould_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<DoneForm>("form");
        QTest::addColumn<int>("runs");
        QTest::newRow("a result, to the future") << Ending::result << DoneForm::future << 1;
        QTest::newRow("a result, to the result") << Ending::result << DoneForm::result << 1;
        QTest::newRow("a result, to nothing") << Ending::result << DoneForm::nothing << 1;
        QTest::newRow("cancelled, to the future") << Ending::cancelled << DoneForm::future << 1;
        QTest::newRow("cancelled, to the result") << Ending::cancelled << DoneForm::result << 0;
        QTest::newRow("cancelled, to nothing") << Ending::cancelled << DoneForm::nothing << 0;
        QTest::newRow("failed, to the future") << Ending::failed << DoneForm::future << 1;
        QTest::newRow("failed, to the result") << Ending::failed << DoneForm::result << 0;
        QTest::newRow("failed, to nothing") << Ending::failed << DoneForm::nothing << 0;
    }

    // The finished future is handed over however the work ended; the result,
    // or nothing, only when it ended well.
    void runsWhenAThenContinuationWould()
    {
        QFETCH(Ending, ending);
        QFETCH(DoneForm, form);
        QFETCH(int, runs);
        QObject receiver;
        int counted = 0;
        countRuns(&receiver, endedFuture(ending), form, counted);
        drainPosted();
        QCOMPARE(counted, runs);
    }

    // A void future: `done` with nothing runs unless it was cancelled.
    void aVoidFutureRunsDoneWithNothing()
    {
        QObject receiver;
        int runs = 0;
        whenFinished(&receiver, QtFuture::makeReadyFuture(), [&runs] { ++runs; });
        QPromise<void> stopped;
        stopped.start();
        stopped.future().cancel();
        stopped.finish();
        whenFinished(&receiver, stopped.future(), [&runs] { runs += 10; });
        drainPosted();
        QCOMPARE(runs, 1);
    }
};

QTEST_MAIN(WhenFinishedTest)
#include "tst_when_finished.moc"
