/*
 * Checks that background work stays suspended while a hold is out, and goes on once the last hold
 * is released or expires. Each gate test takes holds, and most add waiters that write their names
 * into a list. Time moves by hand through a manual clock, and events are drained before the list
 * is read, because a woken waiter gets its turn from the event loop. The last test runs a short
 * wait on the real clock instead.
 */
#include "WorkspaceFixture.h"
#include "workspace/BackgroundLLMGate.h"

#include <QFutureWatcher>
#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;
using namespace std::chrono_literals;

namespace {

// A waiter that notes, in `order`, when its wait ended.
QFuture<void> waiter(BackgroundLLMGate &gate, QObject *context, QStringList &order, const QString &name)
{
    // `order` is captured by reference, so the caller's list must outlive the wait. A cancelled
    // wait skips this continuation and passes the cancellation on to the returned future.
    return gate.waitUntilClear().then(context, [&order, name] { order.append(name); });
}

} // namespace

// Qt Test runs every slot on one object, so the time of m_clock carries over from test to test.
// Each test makes its own gate and moves the clock by relative amounts.
class TestBackgroundLLMGate : public QObject {
    Q_OBJECT

    ManualContinuousClock m_clock;

private Q_SLOTS:
    void aClearGateDoesNotSuspend()
    {
        BackgroundLLMGate gate(m_clock);
        QVERIFY(gate.waitUntilClear().isFinished());
        QCOMPARE(gate.waiterCount(), 0);
    }

    void theLastReleaseWakesEveryWaiterOldestFirst()
    {
        BackgroundLLMGate gate(m_clock);
        const auto first = gate.hold(QStringLiteral("critique reading"));
        const auto second = gate.hold(QStringLiteral("requirements audit"));
        QStringList order;
        waiter(gate, this, order, QStringLiteral("a"));
        waiter(gate, this, order, QStringLiteral("b"));

        // One of two holds is still out, so both waiters must stay, even after the events are
        // drained.
        gate.release(first);
        drainEvents();
        QVERIFY(order.isEmpty());
        QCOMPARE(gate.waiterCount(), 2);

        gate.release(second);
        drainEvents();
        QCOMPARE(order, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(gate.isClear());
    }

    void aWokenWaiterLooksAgainAndWaitsForANewHold()
    {
        BackgroundLLMGate gate(m_clock);
        const auto hold = gate.hold(QStringLiteral("critique reading"));
        QStringList order;
        waiter(gate, this, order, QStringLiteral("listen"));

        // No events are drained between this release and the next hold. The gate is clear for a
        // moment, but the waiter must find the new hold when its turn comes.
        gate.release(hold);
        const auto newer = gate.hold(QStringLiteral("critique reading")); // before the waiter gets to run
        drainEvents();
        QVERIFY(order.isEmpty());
        QCOMPARE(gate.waiterCount(), 1);

        gate.release(newer);
        drainEvents();
        QCOMPARE(order, QStringList{QStringLiteral("listen")});
    }

    // Both ways of trading a hold for a new one keep a waiter out until the
    // new hold goes.
    void replacingAHoldKeepsWaitersOut_data()
    {
        QTest::addColumn<bool>("releaseFirst");
        QTest::newRow("release, then hold (critique hand-off)") << true;
        QTest::newRow("hold, then release (critique screen)") << false;
    }

    void replacingAHoldKeepsWaitersOut()
    {
        QFETCH(bool, releaseFirst);
        BackgroundLLMGate gate(m_clock);
        std::optional<BackgroundLLMGate::Hold> slot = gate.hold(QStringLiteral("critique reading"));
        QStringList order;
        waiter(gate, this, order, QStringLiteral("portrait"));

        if (releaseFirst) {
            gate.release(slot);
            slot = gate.hold(QStringLiteral("critique reading"));
        } else {
            // The old handle is copied first, since the slot is about to be overwritten and the
            // old hold could not be released otherwise. In this order the gate is not clear at any
            // point; in the other it is, briefly.
            const auto old = slot;
            slot = gate.hold(QStringLiteral("critique reading"));
            gate.release(old);
        }
        drainEvents();
        QVERIFY(order.isEmpty());

        gate.release(slot);
        drainEvents();
        QCOMPARE(order, QStringList{QStringLiteral("portrait")});
    }

    void aHoldNeverReleasedExpiresAfterTenMinutes()
    {
        BackgroundLLMGate gate(m_clock);
        // The handle is dropped on purpose. Dropping it does not release the hold, so only the
        // expiry can wake the waiter.
        gate.hold(QStringLiteral("critique handoff"));
        QStringList order;
        waiter(gate, this, order, QStringLiteral("summary"));

        // One second short of the 600 that make ten minutes; the next step of 1 s reaches the
        // limit exactly.
        m_clock.advance(599s);
        drainEvents();
        QVERIFY(order.isEmpty());
        m_clock.advance(1s);
        drainEvents();
        QCOMPARE(order, QStringList{QStringLiteral("summary")});
        QVERIFY(gate.isClear());
    }

    void anEarlyReleaseLeavesTheExpiryHarmless()
    {
        BackgroundLLMGate gate(m_clock);
        const auto early = gate.hold(QStringLiteral("critique reading"));
        m_clock.advance(10s);
        gate.release(early);

        // Counting from the first hold, this one starts at 10 s and runs until 610 s. The advance
        // of 590 s below stops at 600 s, when the first hold would have expired, and this one must
        // still be there.
        const auto later = gate.hold(QStringLiteral("requirements audit"));
        QStringList order;
        waiter(gate, this, order, QStringLiteral("listen"));
        m_clock.advance(590s); // the first hold's expiry comes due
        drainEvents();
        QVERIFY(order.isEmpty());
        QVERIFY(gate.holds().contains(later));

        // Releasing twice, or nothing, wakes nobody either.
        gate.release(early);
        // An empty handle is accepted, so a caller can release an optional slot without looking
        // inside it.
        gate.release(std::nullopt);
        drainEvents();
        QVERIFY(order.isEmpty());
    }

    void holdsWithTheSameReasonAreIndependent()
    {
        BackgroundLLMGate gate(m_clock);
        const auto a = gate.hold(QStringLiteral("critique reading"));
        const auto b = gate.hold(QStringLiteral("critique reading"));
        QVERIFY(a != b);
        gate.release(a);
        QCOMPARE(gate.holds(), QSet<BackgroundLLMGate::Hold>{b});
    }

    void waitersOfAGateThatGoesAreNeverResumed()
    {
        // The list and the future are declared outside the block because both are read after the
        // gate has been destroyed.
        QStringList order;
        QFuture<void> waited;
        {
            BackgroundLLMGate gate(m_clock);
            gate.hold(QStringLiteral("critique reading"));
            waited = waiter(gate, this, order, QStringLiteral("late"));
        }
        // Moves past the expiry of a hold whose gate is gone: the wait left on the clock must not
        // run the waiter.
        m_clock.advance(600s);
        drainEvents();
        QVERIFY(order.isEmpty());
        QVERIFY(waited.isCanceled());
    }

    // The real clock: a short hold on the boot-time clock ends by itself.
    void theBootTimeClockEndsAHold()
    {
        BootTimeClock clock;
        QObject context;
        bool called = false;
        // The wait is 5 ms; the 5000 ms below is only the limit for giving up on a slow machine.
        clock.after(5ms, &context, [&called] { called = true; });
        QTRY_VERIFY_WITH_TIMEOUT(called, 5000);
    }
};

QTEST_GUILESS_MAIN(TestBackgroundLLMGate)
#include "tst_background_llm_gate.moc"
