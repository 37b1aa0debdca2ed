/*
 * Checks the voice lab card of the empty desk at three levels: the static rule that turns a next
 * step into a card or into nothing, the model that keeps the card current and carries out its
 * actions, and the widget that draws it. The rule is tested on plain values. The other tests each
 * build a ShellFixture, change its workspace or voice, and read the result from the model or view
 * built on that same store.
 */
#include "Screenshot.h"
#include "ShellFixture.h"
#include "design/ScrivetFonts.h"
#include "shell/EmptyDeskView.h"
#include "shell/core/EmptyDeskModel.h"

#include <QAbstractButton>
#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;
using Stage = VoiceLabPresentation::NextStep::Stage;
using Action = VoiceLabPresentation::NextStep::Action;

class TestDeskVoiceCard : public QObject {
    Q_OBJECT

private slots:
    void card_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QList<Action>>("actions");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QList<Action>>("offered");
        // The first three stages carry actions and still expect no card, so having something to
        // offer is not enough: the stage decides whether a card appears.
        QTest::newRow("not started") << Stage::notStarted << QList<Action>{Action::continueSitting} << false
                                     << QList<Action>{};
        QTest::newRow("quiet") << Stage::quiet << QList<Action>{Action::openPortrait, Action::startDraft} << false
                               << QList<Action>{};
        QTest::newRow("thread") << Stage::thread << QList<Action>{Action::startDraft, Action::openPortrait} << false
                                << QList<Action>{};
        QTest::newRow("sitting") << Stage::sittingInProgress << QList<Action>{Action::continueSitting} << true
                                 << QList<Action>{Action::continueSitting};
        QTest::newRow("reading") << Stage::readingPortrait << QList<Action>{Action::openPortrait} << true
                                 << QList<Action>{Action::openPortrait};
        // startDraft is dropped from what the card offers, so two actions go in and only bringPage
        // comes out.
        QTest::newRow("listening") << Stage::listening << QList<Action>{Action::startDraft, Action::bringPage} << true
                                   << QList<Action>{Action::bringPage};
        // Dropping startDraft would leave this card with no action at all. The expected list is
        // openPortrait, which the input never held, so the card keeps one action.
        QTest::newRow("listening, draft only")
            << Stage::listening << QList<Action>{Action::startDraft} << true << QList<Action>{Action::openPortrait};
        QTest::newRow("finding") << Stage::findingWaiting << QList<Action>{Action::openMirror} << true
                                 << QList<Action>{Action::openMirror};
    }
    void card()
    {
        QFETCH(Stage, stage);
        QFETCH(QList<Action>, actions);
        QFETCH(bool, shown);
        QFETCH(QList<Action>, offered);
        const auto card = EmptyDeskModel::voiceLabCard({stage, QStringLiteral("Headline."), QString(), actions});
        // The result is tested as an optional value; the explicit bool gives QCOMPARE two operands
        // of the same type.
        QCOMPARE(bool(card), shown);
        // Rows without a card stop here, since there is nothing to dereference. Their empty
        // offered column is never compared.
        if (card)
            QCOMPARE(card->actions, offered);
    }

    void actionsLeaveForTheVoiceLab_data()
    {
        QTest::addColumn<Action>("action");
        // An empty destination means that the action must not lead into the voice lab.
        QTest::addColumn<std::optional<VoiceLabDestination>>("destination");
        QTest::newRow("sitting") << Action::continueSitting << std::optional(VoiceLabDestination::sitting);
        QTest::newRow("portrait") << Action::openPortrait << std::optional(VoiceLabDestination::portrait);
        QTest::newRow("mirror") << Action::openMirror << std::optional(VoiceLabDestination::mirror);
        QTest::newRow("tray") << Action::bringPage << std::optional(VoiceLabDestination::tray);
        QTest::newRow("draft") << Action::startDraft << std::optional<VoiceLabDestination>();
    }
    void actionsLeaveForTheVoiceLab()
    {
        QFETCH(Action, action);
        QFETCH(std::optional<VoiceLabDestination>, destination);
        ShellFixture fixture;
        WorkspaceStore &workspace = fixture.workspace();
        // Starting on the desk gives both outcomes a meaning: four rows must move away from
        // newDraft, and the draft row must leave it unchanged.
        workspace.setLocation(WorkspaceLocation::newDraft);
        EmptyDeskModel desk(workspace);
        desk.performNextStepAction(action);
        QCOMPARE(workspace.voice().voiceLabDestination(), destination);
        // The expected place follows from the destination column. The mirror row has a value and
        // so expects voiceLab; the draft row has none and expects newDraft.
        QCOMPARE(workspace.location(), destination ? WorkspaceLocation::voiceLab : WorkspaceLocation::newDraft);
    }

    void theCardFollowsTheVoice()
    {
        ShellFixture fixture;
        WorkspaceVoice &voice = fixture.workspace().voice();
        EmptyDeskModel desk(fixture.workspace());
        QVERIFY(!desk.voiceLabCard());
        // A spy counts only what is emitted after it is made, so it has to exist before the
        // decisions change.
        QSignalSpy changed(&desk, &EmptyDeskModel::voiceLabCardChanged);
        // One answer entry, even a default-constructed one, is enough to put the sitting in
        // progress.
        QVERIFY(voice.updateVoiceDecisions([](VoiceDecisions &d) { d.sitting.pairAnswers[QStringLiteral("p")] = {}; }));
        // The signal may come more than once for a single update; the test only asks that it
        // comes.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(desk.voiceLabCard()->stage, Stage::sittingInProgress);
        // The pair answer is still stored, so this also shows that a portrait in flight takes
        // precedence over an unfinished sitting.
        voice.setVoicePortraitInFlight(true);
        QCOMPARE(desk.voiceLabCard()->stage, Stage::readingPortrait);
    }

    void theDeskShowsTheCard()
    {
        // Fonts are registered before any widget exists, because the positions measured below
        // depend on text metrics.
        ScrivetFonts::registerApplicationFonts();
        ShellFixture fixture;
        WorkspaceStore &workspace = fixture.workspace();
        workspace.setLocation(WorkspaceLocation::newDraft);
        EmptyDeskModel model(workspace);
        EmptyDeskView desk(model, [](QWidget *) {});
        desk.resize(1440, 900);
        desk.show();
        QVERIFY(!desk.voiceLabCard());
        QVERIFY(workspace.voice().updateVoiceDecisions([](VoiceDecisions &d) {
            d.activeGap = VoiceDecisions::GapState{
                VoiceAxis::hedgedCommitted, Mode::analytical, VoiceDecisions::GapState::Stage::listening, false, {}};
        }));
        // Asked for only now, because the view returned null until the decisions changed.
        QWidget *card = desk.voiceLabCard();
        QVERIFY(card);
        // Pending layout events have to run first, or the width and position read below could be
        // stale.
        QCoreApplication::processEvents();
        QVERIFY(card->width() <= 620);
        auto *openWord = desk.findChild<QWidget *>(QStringLiteral("openWordFile"));
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1: with a bottom
        // of 499 and a card top of 548 the gap is 548 - 499 - 1 = 48.
        QCOMPARE(card->geometry().top() - openWord->geometry().bottom() - 1, 48);
        QVERIFY(windowScreenshot(&desk, QSize(1440, 900), QStringLiteral("shell-desk-voice-card")));
        // Its one action (startDraft is dropped) leaves for the tray.
        QTest::mouseClick(card->findChild<QAbstractButton *>(QStringLiteral("nextStepAction0")), Qt::LeftButton);
        QCOMPARE(workspace.location(), WorkspaceLocation::voiceLab);
        QCOMPARE(workspace.voice().voiceLabDestination(), VoiceLabDestination::tray);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDeskVoiceCard)
#include "tst_desk_voice_card.moc"
