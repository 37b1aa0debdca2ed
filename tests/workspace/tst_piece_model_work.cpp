#include "workspace/PieceModelWork.h"

#include <QPromise>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace scrivet;

// The owner of a piece's model work: its continuations run whatever screen
// started them, and a screen that comes back can ask what still runs and
// what went wrong while it was away.
class TestPieceModelWork : public QObject {
    Q_OBJECT

private slots:
    // The screen that started the work is gone when the reply comes; the
    // continuation still runs, and only then is the work told as ended.
    void aContinuationOutlivesTheScreenThatStartedIt()
    {
        PieceModelWork work;
        const QUuid piece = QUuid::createUuid();
        QPromise<QString> reply;
        reply.start();
        QStringList landed;
        {
            auto screen = std::make_unique<QObject>();
            work.follow<QString>(piece, QStringLiteral("reading"), reply.future(), [&](QFuture<QString> finished) {
                landed.append(finished.resultCount() ? finished.result() : QStringLiteral("(none)"));
            });
        }
        QVERIFY(work.isRunning(piece, QStringLiteral("reading")));
        QVERIFY(!work.isRunning(piece, QStringLiteral("remark")));
        QCOMPARE(work.runningCount(piece), 1);

        QSignalSpy ended(&work, &PieceModelWork::workEnded);
        connect(&work, &PieceModelWork::workEnded, this, [&] { QCOMPARE(landed.size(), 1); });
        reply.addResult(QStringLiteral("The reading."));
        reply.finish();
        QVERIFY(ended.wait());
        QCOMPARE(landed, QStringList{QStringLiteral("The reading.")});
        QCOMPARE(ended.first().at(0).toUuid(), piece);
        QCOMPARE(ended.first().at(1).toString(), QStringLiteral("reading"));
        QVERIFY(!work.isRunning(piece, QStringLiteral("reading")));
        QCOMPARE(work.runningCount(piece), 0);
    }

    // Deleting the piece for good cancels its work; the continuation runs
    // with a cancelled future (and fetches nothing), its notices go too.
    void cancellingAPieceEndsItsWorkWithoutAResult()
    {
        PieceModelWork work;
        const QUuid piece = QUuid::createUuid();
        const QUuid other = QUuid::createUuid();
        QPromise<int> mine;
        QPromise<int> theirs;
        mine.start();
        theirs.start();
        std::optional<bool> cancelled;
        work.follow<int>(piece, QStringLiteral("review"), mine.future(),
                         [&](QFuture<int> finished) { cancelled = finished.isCanceled(); });
        work.track(other, theirs.future(), QStringLiteral("review"));
        work.leaveNotice(piece, QStringLiteral("review"), QStringLiteral("It failed."));

        QSignalSpy ended(&work, &PieceModelWork::workEnded);
        work.cancelFor(piece);
        QVERIFY(!work.isRunning(piece, QStringLiteral("review")));
        // The call behind a cancelled future ends without a result.
        mine.finish();
        QVERIFY(ended.wait());
        QCOMPARE(cancelled, std::optional(true));
        QVERIFY(work.isRunning(other, QStringLiteral("review")));
        QCOMPARE(work.takeNotice(piece, QStringLiteral("review")), std::nullopt);
        theirs.finish();
    }

    // A screen's Stop cancels the piece's work of its kind only; tracked
    // work, which lands before its future finishes, no longer runs once it
    // has finished, even before the workspace hears of it.
    void stoppingAndFinishingWorkOfOneKind()
    {
        PieceModelWork work;
        const QUuid piece = QUuid::createUuid();
        QPromise<void> reading;
        QPromise<void> remark;
        reading.start();
        remark.start();
        work.track(piece, reading.future(), QStringLiteral("reading"));
        work.track(piece, remark.future(), QStringLiteral("remark"));
        work.cancel(piece, QStringLiteral("reading"));
        QVERIFY(reading.future().isCanceled());
        QVERIFY(!remark.future().isCanceled());

        remark.finish();
        QVERIFY(!work.isRunning(piece, QStringLiteral("remark")));
        reading.finish();
        QTRY_COMPARE(work.runningCount(piece), 0);
    }

    // The quit waits for the work still running: a reply that comes during
    // the wait lands and ends the wait, however long it was allowed to be.
    void theQuitLetsRunningWorkLand()
    {
        PieceModelWork work;
        const QUuid piece = QUuid::createUuid();
        QPromise<QString> reply;
        reply.start();
        QStringList landed;
        work.follow<QString>(piece, QStringLiteral("harvest"), reply.future(), [&](QFuture<QString> finished) {
            landed.append(finished.resultCount() ? finished.result() : QStringLiteral("(none)"));
        });
        QTimer::singleShot(0, this, [&] {
            reply.addResult(QStringLiteral("The harvest."));
            reply.finish();
        });
        work.letRunningWorkLand(std::chrono::hours(1));
        QCOMPARE(landed, QStringList{QStringLiteral("The harvest.")});
        QCOMPARE(work.runningCount(piece), 0);
    }

    // Work that has not ended when the wait is over is cancelled, so its
    // result can never reach a closed store; what landed before stays.
    void theQuitCancelsWorkThatOutlastsTheWait()
    {
        PieceModelWork work;
        const QUuid piece = QUuid::createUuid();
        const QUuid other = QUuid::createUuid();
        QPromise<int> quick;
        QPromise<int> endless;
        quick.start();
        endless.start();
        int landed = 0;
        work.follow<int>(piece, QStringLiteral("reading"), quick.future(), [&](QFuture<int>) { ++landed; });
        work.follow<int>(other, QStringLiteral("reading"), endless.future(), [&](QFuture<int>) { ++landed; });
        QTimer::singleShot(0, this, [&] { quick.finish(); });
        work.letRunningWorkLand(std::chrono::milliseconds(30));
        QCOMPARE(landed, 1);
        QVERIFY(endless.future().isCanceled());
        QCOMPARE(work.runningCount(other), 0);
        endless.finish();
    }

    // A notice is taken once, by kind; a later one replaces an earlier one.
    void aNoticeIsTakenOnce()
    {
        PieceModelWork work;
        const QUuid piece = QUuid::createUuid();
        work.leaveNotice(piece, QStringLiteral("reading"), QStringLiteral("First."));
        work.leaveNotice(piece, QStringLiteral("reading"), QStringLiteral("Second."));
        work.leaveNotice(piece, QStringLiteral("remark"), QStringLiteral("Other."));
        QCOMPARE(work.takeNotice(piece, QStringLiteral("reading")), std::optional(QStringLiteral("Second.")));
        QCOMPARE(work.takeNotice(piece, QStringLiteral("reading")), std::nullopt);
        QCOMPARE(work.takeNotice(QUuid::createUuid(), QStringLiteral("remark")), std::nullopt);
        QCOMPARE(work.takeNotice(piece, QStringLiteral("remark")), std::optional(QStringLiteral("Other.")));
    }
};

QTEST_GUILESS_MAIN(TestPieceModelWork)
#include "tst_piece_model_work.moc"
