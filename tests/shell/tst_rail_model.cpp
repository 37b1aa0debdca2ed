/*
 * Tests the rail's model without its widgets: labels, opacities, active buttons, the short cues on
 * leaving and returning, and the Voice Lab's badge. The model works on the fixture's store, the
 * ceremony controller and the presence controller. Tests arrange the store, call startRail, then
 * move through the store or press a destination and read the model back. What is in the store
 * before startRail is the model's starting point, and what changes afterwards can set off a cue,
 * so the place of that call matters. Cues end by themselves through the event loop.
 */
#include "ShellFixture.h"
#include "design/core/Motion.h"
#include "shell/core/RailCeremonyController.h"
#include "shell/core/WorkspaceRailModel.h"
#include "workspace/MentorPresenceController.h"

#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;
using Destination = WorkspaceRailModel::Destination;
using Cue = RailCeremonyController::CueKind;

class TestRailModel : public QObject {
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_fixture;
    std::unique_ptr<RailCeremonyController> m_ceremony;
    std::unique_ptr<MentorPresenceController> m_presence;
    std::unique_ptr<WorkspaceRailModel> m_rail;

    WorkspaceStore &workspace() { return m_fixture->workspace(); }
    WorkspaceRailModel &rail() { return *m_rail; }

    void startRail()
    {
        // Not part of init(), because tests differ in what must be in the store before the model
        // first looks at it.
        m_rail = std::make_unique<WorkspaceRailModel>(workspace(), *m_ceremony, *m_presence);
        m_rail->beginSession();
    }

    Project *activePiece()
    {
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        m_fixture->prompt(piece, QStringLiteral("Prompt"));
        workspace().setActiveProject(piece);
        return piece;
    }

private Q_SLOTS:
    void init()
    {
        setReduceMotion(true);
        m_fixture = std::make_unique<ShellFixture>();
        m_ceremony = std::make_unique<RailCeremonyController>(m_fixture->preferences(), ShellFixture::at(1));
        m_presence = std::make_unique<MentorPresenceController>();
    }

    void cleanup()
    {
        // The rail goes first, as it refers to the ceremony, the presence and the store; the
        // fixture goes last, as the ceremony still uses its preferences.
        m_rail.reset();
        m_presence.reset();
        m_ceremony.reset();
        m_fixture.reset();
    }

    void theFeatherReadsWhereTheDraftIs_data()
    {
        QTest::addColumn<bool>("piece");
        QTest::addColumn<WorkspaceLocation>("location");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<bool>("active");
        // The label and opacity depend on the piece as well as the place, while the active mark
        // depends on the place alone: without a piece the feather is dimmed to 0.65 everywhere,
        // yet still active in the workshop. Away from the workshop an existing piece gives 0.95
        // and a label that leads back.
        QTest::newRow("at the draft") << true << WorkspaceLocation::workshop << QStringLiteral("Current draft") << 1.0
                                      << true;
        QTest::newRow("in the library") << true << WorkspaceLocation::library
                                        << QStringLiteral("Back to Concept (Ctrl+1)") << 0.95 << false;
        QTest::newRow("no piece, workshop")
            << false << WorkspaceLocation::workshop << QStringLiteral("Current draft") << 0.65 << true;
        QTest::newRow("no piece, library")
            << false << WorkspaceLocation::library << QStringLiteral("Current draft") << 0.65 << false;
    }

    void theFeatherReadsWhereTheDraftIs()
    {
        QFETCH(bool, piece);
        QFETCH(WorkspaceLocation, location);
        QFETCH(QString, label);
        QFETCH(double, opacity);
        QFETCH(bool, active);
        if (piece)
            activePiece();
        startRail();
        workspace().setLocation(location);
        // No events are handled after the change of location: the model must answer for the new
        // place at once.
        QCOMPARE(rail().label(Destination::currentDraft), label);
        QCOMPARE(rail().featherOpacity(), opacity);
        QCOMPARE(rail().isActive(Destination::currentDraft), active);
        QCOMPARE(rail().isActive(Destination::library), location == WorkspaceLocation::library);
    }

    // Away from the workshop the feather names the room of the piece's
    // phase it goes back to.
    void theFeatherNamesTheRoomOfThePhase_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<QString>("label");
        QTest::newRow("concept") << Phase::discovery << QStringLiteral("Back to Concept (Ctrl+1)");
        QTest::newRow("assembly") << Phase::assembly << QStringLiteral("Back to Assembly (Ctrl+1)");
        QTest::newRow("composition") << Phase::composition << QStringLiteral("Back to Composition (Ctrl+1)");
    }

    void theFeatherNamesTheRoomOfThePhase()
    {
        QFETCH(Phase, phase);
        QFETCH(QString, label);
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        // The prompt carries the phase, so the feather's label comes from the prompt in the piece
        // and not from the piece itself.
        m_fixture->prompt(piece, QStringLiteral("Prompt"), 0, phase);
        workspace().setActiveProject(piece);
        startRail();
        QCOMPARE(rail().label(Destination::currentDraft), QStringLiteral("Current draft"));
        workspace().openLibrary();
        QCOMPARE(rail().label(Destination::currentDraft), label);
    }

    void leavingTheDraftBloomsTheDestinationAndClearsIt()
    {
        activePiece();
        startRail();
        workspace().openLibrary();
        // The bloom's target is read before any event is handled, since it clears itself soon
        // afterwards. The last line waits for that, so that a later look at the rail does not find
        // an old bloom.
        QCOMPARE(rail().exitBloomTarget(), std::optional(WorkspaceLocation::library));
        QCOMPARE(rail().exitBloomMs(), 100);
        QVERIFY(m_ceremony->pedagogicalFiredThisSession().contains(Cue::exitInkBloom));
        QTRY_COMPARE(rail().exitBloomTarget(), std::nullopt);
    }

    void leavingForAPlaceWithoutAButtonStillSpendsTheBloom()
    {
        activePiece();
        startRail();
        workspace().openTrash();
        // The rail has no button for the trash, so no destination can show this bloom. The cue is
        // marked as fired all the same and will be quiet for the rest of the session.
        QCOMPARE(rail().exitBloomTarget(), std::optional(WorkspaceLocation::trash));
        QVERIFY(m_ceremony->pedagogicalFiredThisSession().contains(Cue::exitInkBloom));
    }

    void comingBackSettlesTheFeatherAndCountsTheWayBack()
    {
        activePiece();
        startRail();
        workspace().openLibrary();
        rail().press(Destination::currentDraft);
        QCOMPARE(workspace().location(), WorkspaceLocation::workshop);
        // Press moves the store, starts the settling and counts the return in one call, so all
        // three are checked before the event loop runs; the settling then ends by itself.
        QVERIFY(rail().returnSettling());
        QCOMPARE(rail().featherScale(), 1.05);
        QCOMPARE(m_ceremony->featherReturnsEver(), qint64(1));
        QTRY_VERIFY(!rail().returnSettling());
    }

    // The feather goes back to the room the writer left the piece from: the
    // Critique room (where a reading may still run), else the workshop.
    void theFeatherGoesBackToTheRoomTheWriterLeft_data()
    {
        QTest::addColumn<QList<WorkspaceLocation>>("path");
        QTest::addColumn<WorkspaceLocation>("landing");
        using L = WorkspaceLocation;
        // The last room of the piece decides, not the last place. Library and trash are passed
        // over, so critique, library, trash goes back to critique, while a stop at the workshop in
        // between replaces it.
        QTest::newRow("critique, library") << QList<L>{L::critique, L::library} << L::critique;
        QTest::newRow("critique, library, trash") << QList<L>{L::critique, L::library, L::trash} << L::critique;
        QTest::newRow("critique, workshop, library") << QList<L>{L::critique, L::workshop, L::library} << L::workshop;
        QTest::newRow("workshop, library") << QList<L>{L::workshop, L::library} << L::workshop;
    }

    void theFeatherGoesBackToTheRoomTheWriterLeft()
    {
        QFETCH(QList<WorkspaceLocation>, path);
        QFETCH(WorkspaceLocation, landing);
        activePiece();
        startRail();
        for (WorkspaceLocation location : path) {
            // Critique is entered through its own call, the others by setting the location.
            if (location == WorkspaceLocation::critique)
                workspace().openCritique();
            else
                workspace().setLocation(location);
        }
        // Its label names that room; Ctrl+1 goes to the workshop only.
        QCOMPARE(rail().label(Destination::currentDraft),
                 landing == WorkspaceLocation::critique ? QStringLiteral("Back to Critique")
                                                        : QStringLiteral("Back to Concept (Ctrl+1)"));
        rail().press(Destination::currentDraft);
        QCOMPARE(workspace().location(), landing);
        // However long the path was, one press is one return, also when it lands in the Critique
        // room.
        QCOMPARE(m_ceremony->featherReturnsEver(), qint64(1));
    }

    // Another piece made active away from the room is not taken to the
    // Critique room of the one left there.
    void theFeatherTakesAnotherPieceToItsWorkshop()
    {
        activePiece();
        startRail();
        workspace().openCritique();
        workspace().openLibrary();
        Project *other = m_fixture->project(QStringLiteral("Other"));
        m_fixture->prompt(other, QStringLiteral("Prompt"));
        // The remembered Critique room belongs to the first piece. Changing the active piece while
        // in the library must make the feather ignore it.
        workspace().setActiveProject(other);
        rail().press(Destination::currentDraft);
        QCOMPARE(workspace().location(), WorkspaceLocation::workshop);
    }

    void pressingTheFeatherAtTheDraftCountsButPlaysNothing()
    {
        activePiece();
        startRail();
        // Created after the rail has started, so that it counts only what the press itself does.
        QSignalSpy moved(&workspace(), &WorkspaceStore::locationChanged);
        rail().press(Destination::currentDraft);
        // The use is counted and dated even though the writer was already at the draft; with no
        // move there is nothing to settle.
        QCOMPARE(m_ceremony->featherReturnsEver(), qint64(1));
        QVERIFY(m_ceremony->lastReturnAt().has_value());
        QCOMPARE(moved.count(), 0);
        QVERIFY(!rail().returnSettling());
    }

    void theRailsButtonsGoWhereTheySay()
    {
        startRail();
        rail().press(Destination::newDraft);
        QCOMPARE(workspace().location(), WorkspaceLocation::newDraft);
        rail().press(Destination::voiceLab);
        QCOMPARE(workspace().location(), WorkspaceLocation::voiceLab);
        QVERIFY(rail().isActive(Destination::voiceLab));
        workspace().setLocation(WorkspaceLocation::voiceLabOnboarding);
        // Onboarding is a location of its own and does not light the Voice Lab's button.
        QVERIFY(!rail().isActive(Destination::voiceLab));
        rail().openStatusSheet();
        QVERIFY(m_presence->isStatusSheetPresented());
    }

    void aVoiceThatBecomesKnownSettlesOnceAndIsAnnounced()
    {
        startRail();
        // With no voice known yet the badge is the pulse, which is the state the next steps must
        // change.
        QCOMPARE(rail().voiceLabBadge(), WorkspaceRailModel::VoiceLabBadge::pulse);
        QCOMPARE(rail().label(Destination::voiceLab), QStringLiteral("Voice Lab — set up your writing voice"));
        QSignalSpy spoken(&rail(), &WorkspaceRailModel::announcement);
        m_fixture->populateVoice();
        // The settling, scale, badge and label change within the call that fills the voice, so
        // they are read before any waiting.
        QVERIFY(rail().voiceLabSettling());
        QCOMPARE(rail().voiceLabScale(), 0.85);
        QCOMPARE(rail().voiceLabBadge(), WorkspaceRailModel::VoiceLabBadge::none);
        QCOMPARE(rail().label(Destination::voiceLab), QStringLiteral("Voice Lab"));
        // The announcement comes later, through the event loop. wait() gives false if no signal
        // arrives within its time limit, and the spy was set up before the voice was filled so
        // that none is missed.
        QVERIFY(spoken.wait());
        QCOMPARE(spoken.count(), 1);
        QCOMPARE(spoken.first().first().toString(), WorkspaceRailModel::voicePopulationAnnouncement);
        QTRY_VERIFY(!rail().voiceLabSettling());
        // Counted again after the settling has ended, to catch a second announcement made at its
        // end.
        QCOMPARE(spoken.count(), 1);
    }

    void aVoiceKnownBeforeTheRailAppearsPlaysNothing()
    {
        // The voice is there before the model starts, so it is part of the starting state and not
        // a change to celebrate.
        m_fixture->populateVoice();
        startRail();
        QSignalSpy spoken(&rail(), &WorkspaceRailModel::announcement);
        // Handles waiting changes and events first; a late cue would otherwise come after the
        // checks and go unseen.
        m_fixture->context().processPendingChanges();
        drainEvents();
        QVERIFY(!rail().voiceLabSettling());
        QCOMPARE(spoken.count(), 0);
    }

    void aWaitingFindingShowsTheDotAndChangesTheLabel()
    {
        m_fixture->populateVoice();
        VoiceDecisions::MirrorFinding finding;
        // The finding is left as constructed, because its mere presence is what the badge and
        // label go by. It is processed before startRail, so the model must pick it up from the
        // stored state.
        workspace().voice().updateVoiceDecisions([&](VoiceDecisions &d) { d.pendingFinding = finding; });
        m_fixture->context().processPendingChanges();
        startRail();
        QCOMPARE(rail().voiceLabBadge(), WorkspaceRailModel::VoiceLabBadge::findingDot);
        QCOMPARE(rail().label(Destination::voiceLab),
                 QStringLiteral("Voice Lab — something from your draft is waiting"));
    }
};

// The model is tested without widgets, so no GUI application is made.
QTEST_GUILESS_MAIN(TestRailModel)
#include "tst_rail_model.moc"
