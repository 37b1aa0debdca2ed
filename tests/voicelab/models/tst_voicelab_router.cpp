/*
 * Checks which voice lab screen the router shows, from the stored decisions, from destination
 * requests and from the writer's next step. Tests first put the workspace in a given state, then
 * build a router and call appeared(), which settles the opening screen; after that, requests and
 * actions move it. A request waits in the shared voice state until the router takes it and clears
 * it. The last tests cover leaving onboarding, the inputs of the entry screen and the way out of
 * the blind test.
 */
#include "WorkspaceFixture.h"
#include "voicelab/models/VoiceLabRouterModel.h"
#include "workspace/WorkspaceVoice.h"

#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;
using ScreenKind = VoiceLabScreen::Kind;
using Action = VoiceLabPresentation::NextStep::Action;

class TestVoiceLabRouter : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fixture;
    WorkspaceStore &workspace() { return m_fixture->workspace(); }
    WorkspaceVoice &voice() { return workspace().voice(); }

    std::unique_ptr<VoiceLabRouterModel> router(bool onboarding = false)
    {
        return std::make_unique<VoiceLabRouterModel>(workspace(), m_fixture->clock(), onboarding);
    }

    // The finish time alone marks the sitting as finished; no pair has to be answered for the
    // router to open on the portrait.
    void finishSitting()
    {
        QVERIFY(
            voice().updateVoiceDecisions([](VoiceDecisions &d) { d.sitting.finishedAt = WorkspaceFixture::at(1); }));
    }

    // Just the title is filled in, so that a test can recognise this finding on the mirror screen.
    void pendFinding()
    {
        QVERIFY(voice().updateVoiceDecisions([](VoiceDecisions &d) {
            VoiceDecisions::MirrorFinding finding;
            finding.pieceTitle = QStringLiteral("Letter");
            d.pendingFinding = finding;
        }));
    }

private slots:
    void init() { m_fixture = std::make_unique<WorkspaceFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void defaultScreen_data()
    {
        QTest::addColumn<bool>("onboarding");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("finding");
        QTest::addColumn<ScreenKind>("screen");
        // The order of precedence is a pending finding, then a finished sitting, then the entry
        // screen. The onboarding flag changes none of these results.
        QTest::newRow("new writer") << false << false << false << ScreenKind::entry;
        QTest::newRow("new writer, onboarding") << true << false << false << ScreenKind::entry;
        QTest::newRow("finished sitting") << false << true << false << ScreenKind::portrait;
        QTest::newRow("finding outranks the sitting") << false << true << true << ScreenKind::mirror;
        QTest::newRow("finding, sitting unfinished") << true << false << true << ScreenKind::mirror;
    }
    void defaultScreen()
    {
        QFETCH(bool, onboarding);
        QFETCH(bool, finished);
        QFETCH(bool, finding);
        QFETCH(ScreenKind, screen);
        if (finished)
            finishSitting();
        if (finding)
            pendFinding();
        auto model = router(onboarding);
        // screenOnView() gives the right default even before appeared() has run.
        QCOMPARE(model->screenOnView().kind, screen);
        model->appeared();
        QVERIFY(model->screen());
        QCOMPARE(model->screen()->kind, screen);
        // Fixed on appearance: the choice no longer moves with the data.
        if (!finished)
            finishSitting();
        // In the "new writer" row the sitting has just been finished, which would give the
        // portrait if the default were worked out again. The entry screen has to stay.
        QCOMPARE(model->screen()->kind, screen);
    }

    void aRequestMadeBeforeOpeningWins()
    {
        finishSitting();
        // With the sitting finished the default would be the portrait, so landing on the tray
        // shows that the request took precedence.
        voice().setVoiceLabDestination(VoiceLabDestination::tray);
        auto model = router();
        model->appeared();
        QCOMPARE(model->screen()->kind, ScreenKind::tray);
        // The request is cleared once it has been served, so it cannot move the screen a second
        // time.
        QVERIFY(!voice().voiceLabDestination());
    }

    void aMirrorRequestWithoutAFindingShowsThePortrait()
    {
        auto model = router();
        model->appeared();
        QCOMPARE(model->screen()->kind, ScreenKind::entry);
        // Attached after appeared(), so the count covers the request alone and not the opening
        // screen.
        QSignalSpy changed(model.get(), &VoiceLabRouterModel::screenChanged);
        voice().setVoiceLabDestination(VoiceLabDestination::mirror);
        // The fallback is the portrait even though this writer has not finished the sitting and
        // would open on the entry screen by default.
        QCOMPARE(model->screen()->kind, ScreenKind::portrait);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!voice().voiceLabDestination());

        pendFinding();
        voice().setVoiceLabDestination(VoiceLabDestination::mirror);
        QCOMPARE(model->screen()->kind, ScreenKind::mirror);
        // The mirror screen carries the finding with it, not just its kind.
        QCOMPARE(model->screen()->finding->pieceTitle, QStringLiteral("Letter"));
    }

    void nextStepActions()
    {
        auto model = router();
        model->appeared();
        model->handleNextStep(Action::bringPage);
        QCOMPARE(model->screen()->kind, ScreenKind::tray);
        // No finding: the mirror action changes nothing.
        model->handleNextStep(Action::openMirror);
        QCOMPARE(model->screen()->kind, ScreenKind::tray);
        model->handleNextStep(Action::continueSitting);
        QCOMPARE(model->screen()->kind, ScreenKind::sitting);
        model->handleNextStep(Action::openPortrait);
        QCOMPARE(model->screen()->kind, ScreenKind::portrait);
        // The location is put on the voice lab first, so that arriving at the new draft can only
        // come from the action.
        workspace().setLocation(WorkspaceLocation::voiceLab);
        model->handleNextStep(Action::startDraft);
        QCOMPARE(workspace().location(), WorkspaceLocation::newDraft);
    }

    void onboardingExits_data()
    {
        QTest::addColumn<bool>("dismiss");
        QTest::addColumn<bool>("withPiece");
        QTest::addColumn<WorkspaceLocation>("lands");
        // Where the writer lands depends on whether a piece is active. Dismissing changes the
        // stored flag and not the destination.
        QTest::newRow("later, no piece") << false << false << WorkspaceLocation::newDraft;
        QTest::newRow("later, a piece") << false << true << WorkspaceLocation::workshop;
        QTest::newRow("dismiss, no piece") << true << false << WorkspaceLocation::newDraft;
        QTest::newRow("dismiss, a piece") << true << true << WorkspaceLocation::workshop;
    }
    void onboardingExits()
    {
        QFETCH(bool, dismiss);
        QFETCH(bool, withPiece);
        QFETCH(WorkspaceLocation, lands);
        if (withPiece)
            workspace().setActiveProject(m_fixture->project(QStringLiteral("Essay")));
        // Set after the active project, so the exit starts from onboarding in every row.
        workspace().setLocation(WorkspaceLocation::voiceLabOnboarding);
        auto model = router(true);
        model->appeared();
        // The dismissal is stored before the location moves.
        bool dismissedFirst = false;
        // The slot samples the stored flag at the moment of the move. Connecting after the setup
        // move above keeps that one out of the sample.
        connect(&workspace(), &WorkspaceStore::locationChanged, this,
                [&] { dismissedFirst = voice().voiceDecisions().introDismissed; });
        if (dismiss)
            model->dismissIntroAndLeave();
        else
            model->leaveOnboarding();
        QCOMPARE(workspace().location(), lands);
        QCOMPARE(voice().voiceDecisions().introDismissed, dismiss);
        QCOMPARE(dismissedFirst, dismiss);
    }

    void entryInputs()
    {
        auto model = router();
        QVERIFY(!model->sittingStarted());
        QCOMPARE(model->nextStep().stage, VoiceLabPresentation::NextStep::Stage::notStarted);
        // One default answer under a single pair is enough to change both the started flag and the
        // stage, and the router built earlier sees it.
        QVERIFY(
            voice().updateVoiceDecisions([](VoiceDecisions &d) { d.sitting.pairAnswers[QStringLiteral("p1")] = {}; }));
        // A pass counts as an answer.
        QVERIFY(model->sittingStarted());
        QCOMPARE(model->nextStep().stage, VoiceLabPresentation::NextStep::Stage::sittingInProgress);

        PortraitBuilder::Portrait portrait;
        // Three axes are filled in differently: plainOrnate has a core value, hedgedCommitted has
        // two register values and no core, and coolWarm has reach alone.
        portrait.coreWrite[VoiceAxis::plainOrnate].position = 30;
        portrait.registerWrite[VoiceAxis::hedgedCommitted][Mode::analytical].position = 70;
        portrait.registerWrite[VoiceAxis::hedgedCommitted][Mode::reflective].position = 20;
        portrait.reach[VoiceAxis::coolWarm].position = 80;
        QCOMPARE(VoiceLabRouterModel::previewWrite(VoiceAxis::plainOrnate, portrait), 30.0);
        // Without a core value the preview falls back to a register. It gives the analytical 70,
        // not the reflective 20 or their average of 45.
        QCOMPARE(VoiceLabRouterModel::previewWrite(VoiceAxis::hedgedCommitted, portrait), 70.0);
        // Reach never stands in for writing in the preview, nor writing for reach: the axis that
        // lacks the wanted value gives nothing.
        QCOMPARE(VoiceLabRouterModel::previewWrite(VoiceAxis::coolWarm, portrait), std::nullopt);
        QCOMPARE(VoiceLabRouterModel::previewReach(VoiceAxis::coolWarm, portrait), 80.0);
        QCOMPARE(VoiceLabRouterModel::previewReach(VoiceAxis::plainOrnate, portrait), std::nullopt);
    }

    void theBlindTestsWayBackDropsTheRound()
    {
        auto model = router();
        model->appeared();
        model->show(VoiceLabScreen::of(ScreenKind::blindTest));
        // A round has to be stored before leaving, or the check that it was dropped would prove
        // nothing.
        voice().setVoiceBlindRound(VoiceBlindRound{});
        model->leaveBlindTest();
        QVERIFY(!voice().voiceBlindRound());
        // The way back leads to the portrait, although this writer's opening screen was the entry.
        QCOMPARE(model->screen()->kind, ScreenKind::portrait);
    }
};

QTEST_GUILESS_MAIN(TestVoiceLabRouter)
#include "tst_voicelab_router.moc"
