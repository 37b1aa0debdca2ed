// The continuous clocks: waits called in order, a cancelled wait never
// called, the boot-time clock's waits sharing one timerfd, and a cancelled
// wait no longer waking the event loop.
#include "workspace/ContinuousClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QObject>
#include <QTest>
#include <chrono>
#include <memory>

using namespace scrivet;
using namespace std::chrono_literals;

namespace {

qsizetype openFileCount()
{
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

// Counts the socket activations the event loop delivers (a timerfd's wake).
class SocketWakes final : public QObject {
public:
    SocketWakes() { QCoreApplication::instance()->installEventFilter(this); }
    ~SocketWakes() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::SockAct)
            ++count;
        return false;
    }
};

} // namespace

class TestContinuousClock : public QObject {
    Q_OBJECT

private slots:
    void theManualClockCallsWhatIsDueAndNotWhatIsCancelled()
    {
        ManualContinuousClock clock;
        QObject context;
        QStringList called;
        clock.after(20ms, &context, [&called] { called.append(QStringLiteral("late")); });
        ContinuousWait withdrawn =
            clock.after(10ms, &context, [&called] { called.append(QStringLiteral("withdrawn")); });
        clock.after(10ms, &context, [&called] { called.append(QStringLiteral("early")); });
        clock.after(10ms, &context, [&called] { called.append(QStringLiteral("early, second")); });
        withdrawn.cancel();
        QCOMPARE(clock.pendingCount(), qsizetype(3));
        clock.advance(15ms);
        QCOMPARE(called, (QStringList{QStringLiteral("early"), QStringLiteral("early, second")}));
        withdrawn.cancel(); // harmless again
        {
            QObject gone;
            clock.after(1ms, &gone, [&called] { called.append(QStringLiteral("gone")); });
        }
        clock.advance(10ms);
        QCOMPARE(called,
                 (QStringList{QStringLiteral("early"), QStringLiteral("early, second"), QStringLiteral("late")}));
        QCOMPARE(clock.pendingCount(), qsizetype(0));
    }

    // Every wait of a boot-time clock shares one timerfd, and the calls
    // come in order of their times.
    void theBootTimeClockKeepsOneTimerForAllItsWaits()
    {
        BootTimeClock clock;
        QObject context;
        QList<int> called;
        clock.after(30ms, &context, [&called] { called.append(30); });
        const qsizetype filesWithOneWait = openFileCount();
        for (int i = 0; i < 50; ++i)
            clock.after(std::chrono::milliseconds(10 + i % 5), &context, [&called, i] { called.append(i); });
        clock.after(0ms, &context, [&called] { called.append(-1); });
        QCOMPARE(openFileCount(), filesWithOneWait);
        QTRY_COMPARE_WITH_TIMEOUT(called.size(), qsizetype(52), 5000);
        QCOMPARE(called.first(), -1);
        QCOMPARE(called.last(), 30);
        QCOMPARE(openFileCount(), filesWithOneWait);
    }

    // A wait cancelled before it is due is never called and wakes nothing:
    // the only wake is the live wait's, later.
    void aCancelledWaitNeverWakesTheLoop()
    {
        BootTimeClock clock;
        QObject context;
        bool cancelledCalled = false;
        bool liveCalled = false;
        ContinuousWait cancelled = clock.after(5ms, &context, [&cancelledCalled] { cancelledCalled = true; });
        ContinuousWait alsoCancelled = clock.after(10ms, &context, [&cancelledCalled] { cancelledCalled = true; });
        clock.after(60ms, &context, [&liveCalled] { liveCalled = true; });
        cancelled.cancel();
        alsoCancelled.cancel();
        SocketWakes wakes;
        QTRY_VERIFY_WITH_TIMEOUT(liveCalled, 5000);
        QVERIFY(!cancelledCalled);
        QCOMPARE(wakes.count, 1);
    }

    // A wait whose context is gone calls nothing; the clock outlived by a
    // wait's handle cancels nothing.
    void waitsOutliveNeitherTheirContextNorTheirClock()
    {
        bool called = false;
        ContinuousWait outliving;
        {
            BootTimeClock clock;
            auto context = std::make_unique<QObject>();
            clock.after(1ms, context.get(), [&called] { called = true; });
            context.reset();
            QObject other;
            bool otherCalled = false;
            clock.after(5ms, &other, [&otherCalled] { otherCalled = true; });
            outliving = clock.after(1h, &other, [&called] { called = true; });
            QTRY_VERIFY_WITH_TIMEOUT(otherCalled, 5000);
        }
        outliving.cancel();
        QVERIFY(!called);
    }
};

QTEST_GUILESS_MAIN(TestContinuousClock)
#include "tst_continuous_clock.moc"
