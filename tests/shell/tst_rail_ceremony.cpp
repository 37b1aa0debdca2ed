/*
 * Checks when the rail's cues play in full and when they are quiet, without a window or a real
 * clock. Each test gives the controller in-memory preferences and passes the time into the calls
 * that need it. The usual order is to record uses, begin a session, ask isQuiet, mark the cue as
 * fired and ask again. Use counters and the last return live in the preferences and outlast the
 * controller; fired cues belong to the session.
 */
#include "core/Preferences.h"
#include "shell/core/RailCeremonyController.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace scrivet;
using Cue = RailCeremonyController::CueKind;

class TestRailCeremony : public QObject {
    Q_OBJECT

    static QDateTime at(qint64 seconds)
    {
        // A fixed start in UTC keeps differences exact: no change to or from summer time can shift
        // the thirty days tested below.
        return QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()).addSecs(seconds);
    }

private Q_SLOTS:
    void theFirstBloomOfASessionIsFullUntilTheWayBackIsLearned_data()
    {
        QTest::addColumn<int>("cmd1Uses");
        QTest::addColumn<int>("featherReturns");
        QTest::addColumn<bool>("firstQuiet");
        // Two uses of Ctrl+1 or three feather returns teach the way back. The two counts are not
        // added up: two feathers and one Ctrl+1 make three returns, and the bloom still plays in
        // full.
        QTest::newRow("first launch") << 0 << 0 << false;
        QTest::newRow("Ctrl+1 once") << 1 << 0 << false;
        QTest::newRow("Ctrl+1 twice") << 2 << 0 << true;
        QTest::newRow("two feathers and one Ctrl+1") << 1 << 2 << false;
        QTest::newRow("three feathers") << 0 << 3 << true;
    }

    void theFirstBloomOfASessionIsFullUntilTheWayBackIsLearned()
    {
        QFETCH(int, cmd1Uses);
        QFETCH(int, featherReturns);
        QFETCH(bool, firstQuiet);
        MemoryPreferences defaults;
        RailCeremonyController ceremony(defaults, at(0));
        for (int i = 0; i < cmd1Uses; ++i)
            ceremony.recordCmd1Use(at(10));
        for (int i = 0; i < featherReturns; ++i)
            ceremony.recordFeatherReturn(at(10));
        ceremony.beginSession(at(20));
        QCOMPARE(ceremony.isQuiet(Cue::exitInkBloom, at(30)), firstQuiet);
        // Asking isQuiet does not spend the cue; marking it does, after which even a writer who
        // has not learned the way back gets the quiet form.
        ceremony.markFired(Cue::exitInkBloom);
        QVERIFY(ceremony.isQuiet(Cue::exitInkBloom, at(40)));
        // A new session forgets what fired.
        ceremony.beginSession(at(50));
        QCOMPARE(ceremony.isQuiet(Cue::exitInkBloom, at(60)), firstQuiet);
    }

    void aLongAbsencePlaysTheBloomFullOncePerSession_data()
    {
        QTest::addColumn<qint64>("away");
        QTest::addColumn<bool>("firstQuiet");
        // The limit itself still counts as a short absence; the full bloom needs one second beyond
        // it.
        QTest::newRow("exactly thirty days") << RailCeremonyController::longAbsenceSeconds << true;
        QTest::newRow("one second more") << RailCeremonyController::longAbsenceSeconds + 1 << false;
    }

    void aLongAbsencePlaysTheBloomFullOncePerSession()
    {
        QFETCH(qint64, away);
        QFETCH(bool, firstQuiet);
        MemoryPreferences defaults;
        RailCeremonyController ceremony(defaults, at(0));
        ceremony.recordCmd1Use(at(0));
        ceremony.recordCmd1Use(at(0));
        // With these counts the way back is well learned, so only the absence can make the bloom
        // full again.
        for (int i = 0; i < 5; ++i)
            ceremony.recordFeatherReturn(at(0));
        ceremony.beginSession(at(away));
        QCOMPARE(ceremony.isQuiet(Cue::exitInkBloom, at(away)), firstQuiet);
        ceremony.markFired(Cue::exitInkBloom);
        QVERIFY(ceremony.isQuiet(Cue::exitInkBloom, at(away)));
    }

    void theVoiceSettleIsFullOncePerSessionAndTheReturnAlways()
    {
        MemoryPreferences defaults;
        RailCeremonyController ceremony(defaults, at(0));
        // Four uses would quiet the exit bloom, but they have no effect on the voice cue, which
        // goes quiet once it has fired.
        for (int i = 0; i < 4; ++i)
            ceremony.recordCmd1Use(at(1));
        QVERIFY(!ceremony.isQuiet(Cue::voiceLabPopulation, at(2)));
        ceremony.markFired(Cue::voiceLabPopulation);
        QVERIFY(ceremony.isQuiet(Cue::voiceLabPopulation, at(3)));
        ceremony.markFired(Cue::returnInkSettle);
        // The return cue stays full even after it was marked as fired in this session.
        QVERIFY(!ceremony.isQuiet(Cue::returnInkSettle, at(4)));
        ceremony.beginSession(at(5));
        QVERIFY(!ceremony.isQuiet(Cue::voiceLabPopulation, at(6)));
    }

    void countersSurviveARestartAndFiredCuesDoNot()
    {
        MemoryPreferences defaults;
        {
            // The inner scope ends the first controller, so the second can know only what reached
            // the preferences.
            RailCeremonyController ceremony(defaults, at(0));
            ceremony.beginSession(at(0));
            ceremony.recordCmd1Use(at(10));
            ceremony.recordFeatherReturn(at(20));
            ceremony.markFired(Cue::exitInkBloom);
        }
        // The fallback of -1 would show a missing key, which a fallback of 0 could pass off as a
        // stored count.
        QCOMPARE(defaults.integerValue(RailCeremonyController::sessionCountKey, -1), qint64(1));
        RailCeremonyController again(defaults, at(100));
        QCOMPARE(again.cmd1UsesEver(), qint64(1));
        QCOMPARE(again.featherReturnsEver(), qint64(1));
        QCOMPARE(again.lastReturnAt(), std::optional(at(20)));
        QCOMPARE(again.sessionCount(), qint64(1));
        QVERIFY(again.pedagogicalFiredThisSession().isEmpty());
        // One use of each kind is below both limits, and the cue fired before the restart is
        // forgotten, so the bloom is full.
        QVERIFY(!again.isQuiet(Cue::exitInkBloom, at(100)));
    }

    void aStoredLastReturnThatIsNotADateReadsAsNone()
    {
        MemoryPreferences defaults;
        defaults.setValue(RailCeremonyController::lastReturnKey, QStringLiteral("yesterday"));
        // Text that is not a number reads as zero uses, just as the unreadable date reads as no
        // return.
        defaults.setValue(RailCeremonyController::cmd1UsesKey, QStringLiteral("lots"));
        RailCeremonyController ceremony(defaults, at(0));
        QCOMPARE(ceremony.lastReturnAt(), std::nullopt);
        QCOMPARE(ceremony.cmd1UsesEver(), qint64(0));
    }

    void cueNamesRoundTrip()
    {
        QCOMPARE(rawValue(Cue::exitInkBloom), QStringLiteral("exitInkBloom"));
        QCOMPARE(enumFromRaw<Cue>(QStringLiteral("returnInkSettle")), std::optional(Cue::returnInkSettle));
        QCOMPARE(enumFromRaw<Cue>(QStringLiteral("bloom")), std::nullopt);
    }
};

// The controller needs no widgets, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestRailCeremony)
#include "tst_rail_ceremony.moc"
