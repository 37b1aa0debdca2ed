/*
 * Tests two things: which setter calls on the presence controller reach observers, and what the
 * status digest makes of a controller together with a mentor context. The signal tests need
 * nothing but a local controller. The digest tests first write facts, turns or a focus into a
 * context through contextWith, then pass it with a controller to MentorStatusDigest::make and
 * compare the fields. The fixture is rebuilt by init and dropped by cleanup around each data row,
 * so a context reference must not be kept beyond the test that asked for it.
 */
#include "WorkspaceFixture.h"
#include "core/Json.h"
#include "model/discovery/MentorContext.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/MentorStatusDigest.h"

#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;

class TestMentorPresence : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fixture;

    // Both fields are written even for empty lists, so a test that cares about one of them can
    // pass {} for the other. The reference stays writable, which lets a test set further fields
    // such as the focus before it makes the digest.
    MentorContext &contextWith(const QStringList &facts, const std::vector<MentorTurn> &turns)
    {
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        MentorContext &context = m_fixture->mentor().fetchOrCreateContext(*piece);
        Json::Array items;
        for (const QString &fact : facts)
            items.emplace_back(fact);
        context.durableFactsJSON.set(writeJson(Json::array(items)));
        context.recentTurnsJSON.set(*MentorTurn::encodeWindow(turns));
        return context;
    }

    static MentorTurn turn(InterviewSpeaker speaker, const QString &text)
    {
        // Turns share one timestamp, so which of them is newest follows from their place in the
        // list and not from their time.
        return MentorTurn{speaker, text, WorkspaceFixture::at(1)};
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<WorkspaceFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void observersAreToldOnlyOfChanges()
    {
        MentorPresenceController presence;
        QSignalSpy mode(&presence, &MentorPresenceController::modeChanged);
        QSignalSpy room(&presence, &MentorPresenceController::currentRoomChanged);
        QSignalSpy sheet(&presence, &MentorPresenceController::isStatusSheetPresentedChanged);

        // These are the values a new controller already holds, so the three calls change nothing.
        // One sum checks all three spies, as a single stray signal would make it 1.
        presence.setMode(MentorPresenceMode::quiet);
        presence.setCurrentRoom(MentorRoom::concept_);
        presence.setStatusSheetPresented(false);
        QCOMPARE(mode.size() + room.size() + sheet.size(), 0);

        presence.setMode(MentorPresenceMode::thinking);
        // The repeated call is the point: the mode is already thinking, so the count below stays
        // 1.
        presence.setMode(MentorPresenceMode::thinking);
        presence.setCurrentRoom(MentorRoom::critique);
        presence.setStatusSheetPresented(true);
        QCOMPARE(mode.size(), 1);
        QCOMPARE(room.size(), 1);
        QCOMPARE(sheet.size(), 1);
    }

    void eachSummonsIsTold()
    {
        MentorPresenceController presence;
        QSignalSpy nonce(&presence, &MentorPresenceController::invocationNonceChanged);
        // The nonce starts at 0, and each call stores a value one higher than the last. The value
        // therefore differs each time and both calls are told, ending at 2.
        presence.setInvocationNonce(presence.invocationNonce() + 1);
        presence.setInvocationNonce(presence.invocationNonce() + 1);
        QCOMPARE(nonce.size(), 2);
        QCOMPARE(presence.invocationNonce(), 2);
    }

    void rawValuesMatchExactly()
    {
        QCOMPARE(enumFromRaw<MentorPresenceMode>(u"thinking"), MentorPresenceMode::thinking);
        QVERIFY(!enumFromRaw<MentorPresenceMode>(u"Thinking"));
        // The enumerator has a trailing underscore because concept is a C++ keyword; the raw value
        // does not carry it.
        QCOMPARE(enumFromRaw<MentorRoom>(u"concept"), MentorRoom::concept_);
        QVERIFY(!enumFromRaw<MentorRoom>(u"Critique"));
    }

    void theDigestShowsFourFactsAtMost_data()
    {
        QTest::addColumn<int>("facts");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("more");
        // In each row shown plus more equals facts. Five facts give four shown and one that is
        // merely counted.
        QTest::newRow("four") << 4 << 4 << 0;
        QTest::newRow("five") << 5 << 4 << 1;
        QTest::newRow("none") << 0 << 0 << 0;
    }

    void theDigestShowsFourFactsAtMost()
    {
        QFETCH(int, facts);
        QFETCH(int, shown);
        QFETCH(int, more);
        QStringList all;
        for (int i = 1; i <= facts; ++i)
            all.append(QStringLiteral("Fact %1").arg(i));
        const MentorContext &context = contextWith(all, {});
        MentorPresenceController presence;
        const MentorStatusDigest digest = MentorStatusDigest::make(presence, &context);
        // The facts must keep their stored order: with five, the digest holds "Fact 1" to "Fact
        // 4", and "Fact 5" appears just in the count.
        QCOMPARE(digest.heldFacts, all.first(shown));
        QCOMPARE(digest.additionalFactCount, more);
    }

    void theLastMentorTurnIsTheNewestOneOnly_data()
    {
        QTest::addColumn<QString>("newestMentorText");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("trimmed") << QStringLiteral("  Say more about the river.\n")
                                 << QVariant(QStringLiteral("Say more about the river."));
        // An invalid QVariant means that no mentor turn is expected, which an empty string could
        // not express as clearly.
        QTest::newRow("blank newest: none, older not used") << QStringLiteral("   ") << QVariant();
    }

    void theLastMentorTurnIsTheNewestOneOnly()
    {
        QFETCH(QString, newestMentorText);
        QFETCH(QVariant, expected);
        // The writer's turn comes last, so the digest has to step back over it to the mentor's.
        // The older question is there to expose a fallback: with a blank newest mentor text the
        // result must be none, not "An older question."
        const MentorContext &context =
            contextWith({},
                        {turn(InterviewSpeaker::mentor, QStringLiteral("An older question.")),
                         turn(InterviewSpeaker::mentor, newestMentorText),
                         turn(InterviewSpeaker::writer, QStringLiteral("My answer."))});
        MentorPresenceController presence;
        presence.setMode(MentorPresenceMode::listening);
        presence.setCurrentRoom(MentorRoom::composition);
        const MentorStatusDigest digest = MentorStatusDigest::make(presence, &context);
        // A failed QCOMPARE returns from the test, so the dereference below is reached only when
        // the optional holds a value.
        QCOMPARE(digest.lastMentorTurn.has_value(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(*digest.lastMentorTurn, expected.toString());
        QCOMPARE(digest.mode, MentorPresenceMode::listening);
        QCOMPARE(digest.room, MentorRoom::composition);
    }

    void theFocusShowsItsTitle()
    {
        MentorContext &context = contextWith({}, {});
        // The context stores the raw value, while the digest carries the title meant for display.
        context.currentFocusRaw.set(QStringLiteral("counterTension"));
        MentorPresenceController presence;
        QCOMPARE(MentorStatusDigest::make(presence, &context).currentFocus, QStringLiteral("Counter-tension"));
    }

    void withoutAContextTheDigestIsEmpty()
    {
        MentorPresenceController presence;
        presence.setMode(MentorPresenceMode::thinking);
        // Only the mode is set, so comparing whole digests also checks that every other compared
        // field keeps its default when the context is null.
        MentorStatusDigest expected;
        expected.mode = MentorPresenceMode::thinking;
        QCOMPARE(MentorStatusDigest::make(presence, nullptr), expected);
    }
};

QTEST_GUILESS_MAIN(TestMentorPresence)
#include "tst_mentor_presence.moc"
