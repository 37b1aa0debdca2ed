/*
 * Tests that the coordinator starts in discovery, records a move only when the phase really
 * changes, and signals only real changes. Each test drives its own coordinator with fixed times
 * from at, so that whole transition records can be compared by value.
 */
#include "workspace/PhaseCoordinator.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace scrivet;

namespace {

// The minute must lie between 0 and 59, or QTime is invalid. UTC keeps the result the same in
// every local time zone.
QDateTime at(int minute)
{
    return QDateTime(QDate(2026, 3, 1), QTime(9, minute), QTimeZone::utc());
}

} // namespace

class TestPhaseCoordinator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void movingToTheCurrentPhaseRecordsNothing()
    {
        PhaseCoordinator coordinator;
        QSignalSpy current(&coordinator, &PhaseCoordinator::currentChanged);
        QSignalSpy transitions(&coordinator, &PhaseCoordinator::transitionsChanged);
        // Of the four calls only the one at minute 2 changes the phase, so one record and one
        // signal of each sort are expected.
        QVERIFY(!coordinator.transition(Phase::discovery, at(1)));
        QVERIFY(coordinator.transition(Phase::composition, at(2)));
        QVERIFY(!coordinator.transition(Phase::composition, at(3)));
        QVERIFY(!coordinator.transition(Phase::composition, at(4)));
        QCOMPARE(coordinator.transitions().size(), 1);
        QCOMPARE(current.size(), 1);
        QCOMPARE(transitions.size(), 1);
    }

    void movesAreRecordedInOrder()
    {
        PhaseCoordinator coordinator;
        coordinator.transition(Phase::composition, at(1));
        coordinator.transition(Phase::assembly, at(2));
        using T = PhaseCoordinator::Transition;
        // The parentheses around the list are needed: QCOMPARE is a macro, and the commas inside
        // the braces would otherwise split it into extra arguments.
        QCOMPARE(
            coordinator.transitions(),
            (QList<T>{T{Phase::discovery, Phase::composition, at(1)}, T{Phase::composition, Phase::assembly, at(2)}}));
        QCOMPARE(coordinator.current(), Phase::assembly);
    }

    void writingAnEqualHistoryTellsNobody()
    {
        PhaseCoordinator coordinator;
        coordinator.transition(Phase::assembly, at(1));
        // The spies are attached after the real move, so they count just the two setter calls
        // below.
        QSignalSpy transitions(&coordinator, &PhaseCoordinator::transitionsChanged);
        QSignalSpy current(&coordinator, &PhaseCoordinator::currentChanged);
        coordinator.setTransitions({PhaseCoordinator::Transition{Phase::discovery, Phase::assembly, at(1)}});
        coordinator.setCurrent(Phase::assembly);
        QCOMPARE(transitions.size(), 0);
        QCOMPARE(current.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPhaseCoordinator)
#include "tst_phase_coordinator.moc"
