/*
 * Drives the voice lab's blind-test screen in a real window and checks three things after each
 * stage: the widgets on view, the state of the model behind them, and the decisions the workspace
 * has stored. prepare() fills the workspace and open() then builds the screen, in that order,
 * because the screen asks for an imitation as it comes up if a written portrait is there. The
 * workspace and the test share one imitator, so a test decides when a pending request is answered
 * or fails. Widgets are found by object name, and a fresh fixture for each test or data row keeps
 * rounds from leaking into the next.
 */
#include "ScreenFixture.h"
#include "Screenshot.h"
#include "design/ScrivetFonts.h"
#include "llm/LLMError.h"
#include "model/voice/VoiceProfile.h"
#include "shell/parts/ScreenRegistry.h"
#include "voice/engine/VoiceImitating.h"
#include "voice/engine/VoicePortraitWriting.h"
#include "voicelab/VoiceLabBlindTestView.h"
#include "voicelab/VoiceLabScreens.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/VoiceLabView.h"
#include "voicelab/models/VoiceLabBlindTestModel.h"
#include "voicelab/models/VoiceLabRouterModel.h"
#include "workspace/WorkspaceVoice.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace scrivet;
using namespace scrivet::test;
using Kind = VoiceLabScreen::Kind;
using State = VoiceLabBlindTestModel::State;

namespace {

// The window and its screenshots share this size, so a picture shows the layout the checks ran
// against.
const QSize blindWindowSize(1440, 900);

// An imitator whose calls the test answers or fails when it likes: a slow
// one until it does.
class HandAnsweredImitator final : public VoiceImitating {
public:
    // Returns a future that is started but has no result, so the round that asked for it stays
    // waiting until answer() or fail() settles it. The paragraph source and the other arguments
    // are ignored; the test supplies the text later.
    QFuture<QString> imitateParagraph(const VoiceSittingContent::ParagraphSource &, const QString &, qint64) override
    {
        // A QPromise cannot be copied, and destroying an unfinished one cancels its future. The
        // copy of the pointer kept in calls therefore holds the request open after this function
        // returns.
        auto promise = std::make_shared<QPromise<QString>>();
        promise->start();
        calls.push_back(promise);
        return promise->future();
    }
    // The index counts requests from zero in the order they were made and must be below
    // calls.size(). A request can be settled once, by this or by fail().
    void answer(size_t index, const QString &text)
    {
        // The result has to go in before finish(), because a finished future takes no more
        // results.
        calls[index]->addResult(text);
        calls[index]->finish();
    }
    // Settles a request with an error in place of a text: the exception is stored in the future
    // and reaches the code that waits for the result.
    void fail(size_t index)
    {
        calls[index]->setException(std::make_exception_ptr(LLMError::server(500, QStringLiteral("down"))));
        calls[index]->finish();
    }
    // One entry for each request, settled or not, so its size also tells a test how many
    // imitations were asked for.
    std::vector<std::shared_ptr<QPromise<QString>>> calls;
};

// Leaves the writing of a portrait pending for as long as it lives, so the portrait in a test is
// the one prepare() stored, or none.
class SilentPortraitWriter final : public VoicePortraitWriting {
public:
    QFuture<VoicePortraitReading> writePortrait(const VoicePortraitMaterial &) override
    {
        // There is one promise for the object, so futures from repeated calls would share the same
        // unfinished state.
        m_promise.start();
        return m_promise.future();
    }

private:
    QPromise<VoicePortraitReading> m_promise;
};

// Stored as the writer's own paragraph. It differs from the imitation below, so the text on a card
// tells which side it came from.
const QString writers = QStringLiteral(
    "The harbour was quiet that morning and the boats waited. I walked along the wall and counted the gulls twice. "
    "Nobody came to open the shop before the bell rang. We ate bread on the steps and watched the harbour fill.");
// The text the hand-answered imitator returns as its version of the same paragraph.
const QString scrivets = QStringLiteral(
    "Morning, and the harbour held its breath; the boats leaned on their ropes. I paced the wall, counting gulls, "
    "losing count, starting over. The shop stayed shut until the bell. We ate on the steps while the tide came in.");

// Searches all descendants for a widget with this name that is also a T. A miss prints the name
// before null is returned, so the log says which widget was wanted whatever the caller does next.
template <typename T>
T *findBlind(QWidget *root, const QString &name)
{
    T *found = root->findChild<T *>(name);
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// False both for a widget that does not exist and for one that is hidden, itself or through a
// parent below root. Where a test needs to know that a widget was never built, it calls findChild
// directly.
bool blindShown(QWidget *root, const QString &name)
{
    QWidget *widget = root->findChild<QWidget *>(name);
    return widget && widget->isVisibleTo(root);
}

} // namespace

// Each test calls prepare(), then open(), then works on the widget that the lab shows at that
// moment.
class TestVoiceLabBlindTestScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreenFixture> m_fixture;
    // Owns the screen through its layout, and is destroyed before the fixture the screen was built
    // from.
    std::unique_ptr<QWidget> m_window;
    // Made anew in init() and handed to the workspace by prepare(), so the request list starts
    // empty for each test.
    std::shared_ptr<HandAnsweredImitator> m_imitator;
    WorkspaceVoice &voice() { return m_fixture->workspace().voice(); }

    void prepare(bool portrait = true)
    {
        QVERIFY(voice().updateVoiceDecisions([](VoiceDecisions &d) { d.introDismissed = true; }));
        m_fixture->workspace().setVoicePortraitWriter(std::make_shared<SilentPortraitWriter>());
        m_fixture->workspace().setVoiceImitator(m_imitator);
        // Filed under the first paragraph source. The round test later expects this exact text on
        // the writer's card.
        voice().storeSittingRewrite(VoiceSittingContent::paragraphSources().front().id, writers);
        if (portrait) {
            VoicePortraitReading reading;
            // A summary alone is enough of a brief for a round to start, as the tests that open
            // the screen after this rely on.
            reading.brief.summary = QStringLiteral("Plain.");
            voice().fetchVoiceProfile()->setReading(reading);
        }
    }

    // Goes through the screen registry, then routes the lab to the blind test. By the time it
    // returns, a round has been asked for if the portrait allows one.
    VoiceLabView *open()
    {
        ScreenRegistry registry;
        registerVoiceLabScreens(registry);
        m_window = std::make_unique<QWidget>();
        m_window->resize(blindWindowSize);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        ScreenWidget *screen = registry.makeScreen(ContentScreen::voiceLab, m_fixture->screenContext());
        // Adding the screen to the layout makes the window its parent, so it outlives the local
        // registry and goes when m_window is reset.
        layout->addWidget(screen);
        m_window->show();
        screen->appeared();
        auto *view = qobject_cast<VoiceLabView *>(screen);
        // The blind test is reached through the router here, after the screen has appeared, and
        // the events that follow let the change take effect.
        view->model().show(VoiceLabScreen::of(Kind::blindTest));
        QCoreApplication::processEvents();
        // A warning, since QVERIFY contains a bare return and cannot be used in a function that
        // returns a value.
        if (!qobject_cast<VoiceLabBlindTestView *>(view->screenWidget()))
            qWarning("the blind test is not on view");
        return view;
    }

    // Valid while the blind test is on view and null on another screen. Ask again after moving
    // between screens, as the lab may hold a different widget by then.
    VoiceLabBlindTestView *blindTest(VoiceLabView *view)
    {
        return qobject_cast<VoiceLabBlindTestView *>(view->screenWidget());
    }

    // Checks that the button exists, is visible and is enabled before pressing it. A press on a
    // disabled button does nothing, and the test would then fail further on, at a check that says
    // little about the cause.
    static void click(QWidget *root, const QString &name)
    {
        auto *button = findBlind<QAbstractButton>(root, name);
        QVERIFY(button);
        QVERIFY2(button->isVisibleTo(root), qPrintable(name));
        QVERIFY2(button->isEnabled(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // Card A's label comes first and card B's second, so index 0 is the left side and index 1 the
    // right.
    static QStringList cardLabels(QWidget *root)
    {
        QStringList labels;
        for (const QString &card : {QStringLiteral("blindTestCardA"), QStringLiteral("blindTestCardB")})
            labels.append(
                findBlind<QWidget>(root, card)->findChild<QLabel *>(QStringLiteral("blindTestCardLabel"))->text());
        return labels;
    }

private slots:
    // Runs once, before the first window is laid out, so text is measured and drawn with the
    // application's fonts.
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }
    // Qt Test calls this before each test and each data row, so the three rows of the round test
    // do not see each other's tallies.
    void init()
    {
        m_fixture = std::make_unique<ScreenFixture>();
        m_fixture->clock().set(WorkspaceFixture::at(2));
        m_imitator = std::make_shared<HandAnsweredImitator>();
    }
    // The window goes first because its screen was made from the fixture's context.
    void cleanup()
    {
        m_window.reset();
        m_fixture.reset();
    }

    // Without a written portrait the offer is disabled and appearing starts
    // nothing.
    void noRoundCanBePlayedWithoutAWrittenPortrait()
    {
        prepare(false);
        VoiceLabView *view = open();
        QWidget *screen = view->screenWidget();
        QVERIFY(m_imitator->calls.empty());
        QCOMPARE(findBlind<VoiceLabText>(screen, QStringLiteral("blindTestHeading"))->text(),
                 QStringLiteral("Spot the Scrivet"));
        QVERIFY(!findBlind<QAbstractButton>(screen, QStringLiteral("blindTestPlay"))->isEnabled());
        QCOMPARE(findBlind<VoiceLabText>(screen, QStringLiteral("blindTestTally"))->text(),
                 QStringLiteral("No rounds yet."));
        // The heading is not built at all while there is no giveaway to list, which is stricter
        // than being hidden.
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("blindTestToldHeading")));
    }

    // writersOnLeft says whether the writer's paragraph is on card A. card is the one the test
    // picks, 0 for A and 1 for B.
    void aRoundWithASlowImitatorToThePickAndTheGiveaway_data()
    {
        QTest::addColumn<bool>("writersOnLeft");
        QTest::addColumn<int>("card");
        QTest::newRow("spotted, own card B") << false << 1;
        QTest::newRow("passed, Scrivet's card A") << false << 0;
        QTest::newRow("spotted, own card A") << true << 0;
    }
    // Plays one round from waiting to pick to giveaway, then starts another. The stages build on
    // each other, so a failure early on ends the row.
    void aRoundWithASlowImitatorToThePickAndTheGiveaway()
    {
        QFETCH(bool, writersOnLeft);
        QFETCH(int, card);
        prepare();
        VoiceLabView *view = open();
        QWidget *screen = view->screenWidget();
        VoiceLabBlindTestModel &model = blindTest(view)->model();
        // Appearing started a round; while the imitator is slow the waiting card shows.
        QCOMPARE(m_imitator->calls.size(), size_t(1));
        QCOMPARE(model.state(), State::waiting);
        QVERIFY(blindShown(screen, QStringLiteral("blindTestWaiting")));
        QCOMPARE(findBlind<VoiceLabText>(screen, QStringLiteral("blindTestHeading"))->text(),
                 QStringLiteral("Which one is yours?"));
        // Card 1 is picked in the first row alone, so this picture is taken once.
        if (card == 1)
            QVERIFY(windowScreenshot(m_window.get(), blindWindowSize, QStringLiteral("voicelab-blind-test-waiting")));
        // The plain paragraph unfolds while waiting.
        click(screen, QStringLiteral("blindTestShowSource"));
        QVERIFY(blindShown(screen, QStringLiteral("blindTestSource")));
        QVERIFY(blindShown(screen, QStringLiteral("blindTestWaiting")));

        // Sides as this test wants them: a round started from the screen tosses its own coin.
        if (model.round()->writersOnLeft != writersOnLeft) {
            // Starting again with a chosen side sends a second request and leaves the first one
            // unanswered.
            model.startRound(writersOnLeft);
            QCoreApplication::processEvents();
        }
        // The newest request belongs to the round on view: index 0 if the toss already gave the
        // wanted side, index 1 after a restart.
        const size_t call = m_imitator->calls.size() - 1;
        m_imitator->answer(call, scrivets);
        // The answer may reach the model through the event loop, so the state is polled for.
        QTRY_COMPARE(model.state(), State::ready);
        QCOMPARE(cardLabels(screen), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(screen->findChildren<QWidget *>(QStringLiteral("blindTestPick")).size(), 2);
        // True when the picked card holds the writer's text. With writersOnLeft false, card 1
        // gives false == false, so own is true and Scrivet is spotted; card 0 gives true == false,
        // so Scrivet passes.
        const bool own = (card == 0) == writersOnLeft;
        QCOMPARE(
            findBlind<QWidget>(screen, card == 0 ? QStringLiteral("blindTestCardA") : QStringLiteral("blindTestCardB"))
                ->findChild<QTextEdit *>(QStringLiteral("blindTestCardText"))
                ->toPlainText(),
            own ? writers : scrivets);

        // Both pick buttons have the same name, so the search starts from the card. The pointer is
        // used for this press alone, and later checks look the card up again.
        auto *cardWidget =
            findBlind<QWidget>(screen, card == 0 ? QStringLiteral("blindTestCardA") : QStringLiteral("blindTestCardB"));
        QTest::mouseClick(cardWidget->findChild<QAbstractButton *>(QStringLiteral("blindTestPick")), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(model.state(), State::picked);
        // Revealed: no picks left, the letters named, one card marked as picked.
        QCOMPARE(screen->findChildren<QWidget *>(QStringLiteral("blindTestPick")).size(), 0);
        const QStringList labels = cardLabels(screen);
        QCOMPARE(labels.count(QStringLiteral("Yours")), 1);
        QCOMPARE(labels.count(QStringLiteral("Scrivet, from your brief")), 1);
        // The letters have given way to owners, and the writer's label must be on the side chosen
        // for this row.
        QCOMPARE(labels.at(writersOnLeft ? 0 : 1), QStringLiteral("Yours"));
        QCOMPARE(screen->findChildren<QWidget *>(QStringLiteral("blindTestYouPicked")).size(), 1);
        QVERIFY(
            findBlind<QWidget>(screen, card == 0 ? QStringLiteral("blindTestCardA") : QStringLiteral("blindTestCardB"))
                ->findChild<QWidget *>(QStringLiteral("blindTestYouPicked")));
        QCOMPARE(findBlind<VoiceLabText>(screen, QStringLiteral("blindTestHeading"))->text(),
                 own ? QStringLiteral("You found yourself.") : QStringLiteral("That one was Scrivet."));
        QCOMPARE(findBlind<VoiceLabText>(screen, QStringLiteral("blindTestTally"))->text(),
                 own ? QStringLiteral("One round. You spotted Scrivet.")
                     : QStringLiteral("One round. Scrivet passed for you."));

        // The form: tapped out of order, typed into without being rebuilt.
        auto *tell = findBlind<QAbstractButton>(screen, QStringLiteral("blindTestTellBrief"));
        QVERIFY(!tell->isEnabled());
        const QList<QAbstractButton *> chips = screen->findChildren<QAbstractButton *>(QStringLiteral("blindTestTell"));
        QCOMPARE(chips.size(), 8);
        // Index 6 is tapped before index 1, so a giveaway in tap order would read differently from
        // one in the order of the chips.
        QTest::mouseClick(chips.at(6), Qt::LeftButton);
        QTest::mouseClick(chips.at(1), Qt::LeftButton);
        QVERIFY(chips.at(6)->isChecked() && chips.at(1)->isChecked());
        QVERIFY(tell->isEnabled());
        // A QPointer turns null when its widget is deleted, so the checks after typing notice an
        // editor that was rebuilt. The same pointer and the kept focus show that typing went on in
        // one editor.
        QPointer<QTextEdit> note = findBlind<QTextEdit>(screen, QStringLiteral("blindTestNote"));
        note->setFocus();
        QTest::keyClicks(note, QStringLiteral("  The semicolons. "));
        QCoreApplication::processEvents();
        QVERIFY(note);
        QCOMPARE(findBlind<QTextEdit>(screen, QStringLiteral("blindTestNote")), note.data());
        QVERIFY(note->hasFocus());
        if (card == 1)
            QVERIFY(
                windowScreenshot(m_window.get(), blindWindowSize, QStringLiteral("voicelab-blind-test-picked-tells")));
        else if (!own)
            QVERIFY(windowScreenshot(m_window.get(), blindWindowSize, QStringLiteral("voicelab-blind-test-passed")));

        click(screen, QStringLiteral("blindTestTellBrief"));
        QVERIFY(blindShown(screen, QStringLiteral("blindTestNoted")));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("blindTestTells")) ||
                !blindShown(screen, QStringLiteral("blindTestTells")));
        // The giveaway joins the chosen tells with "; " and puts the note last, with the spaces
        // typed around it trimmed off.
        QCOMPARE(voice().voiceDecisions().blindTests.back().gaveAway,
                 std::optional(QStringLiteral("Too tidy; Too sure of itself; The semicolons.")));
        QTRY_VERIFY(blindShown(screen, QStringLiteral("blindTestToldHeading")));
        const QList<VoiceLabText *> giveaways =
            screen->findChildren<VoiceLabText *>(QStringLiteral("blindTestGiveaway"));
        // One entry, because this row's workspace began without any earlier round.
        QCOMPARE(giveaways.size(), 1);
        QCOMPARE(giveaways.front()->text(), QStringLiteral("— Too tidy; Too sure of itself; The semicolons."));

        // "Another round" clears the form and shows the new round waiting.
        click(screen, QStringLiteral("blindTestAnotherRound"));
        QCOMPARE(model.state(), State::waiting);
        QVERIFY(!model.noted());
        QVERIFY(model.tells().isEmpty());
        QVERIFY(blindShown(screen, QStringLiteral("blindTestWaiting")));
        // The paragraph was unfolded in the round before, and a new round begins with it folded.
        QVERIFY(!blindShown(screen, QStringLiteral("blindTestSource")));
    }

    // A failed request leaves no trace in the stored rounds or the tally, and trying again sends a
    // new request.
    void aFailingImitatorOffersAnotherTry()
    {
        prepare();
        VoiceLabView *view = open();
        QWidget *screen = view->screenWidget();
        VoiceLabBlindTestModel &model = blindTest(view)->model();
        QCOMPARE(m_imitator->calls.size(), size_t(1));
        m_imitator->fail(0);
        QTRY_COMPARE(model.state(), State::failed);
        QVERIFY(blindShown(screen, QStringLiteral("blindTestFailure")));
        // Neither card is built without an imitation, so the writer's text cannot give itself
        // away.
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("blindTestCardA")));
        QCOMPARE(findBlind<VoiceLabText>(screen, QStringLiteral("blindTestTally"))->text(),
                 QStringLiteral("No rounds yet."));
        QVERIFY(voice().voiceDecisions().blindTests.empty());
        QVERIFY(windowScreenshot(m_window.get(), blindWindowSize, QStringLiteral("voicelab-blind-test-failed")));

        click(screen, QStringLiteral("blindTestTryAgain"));
        // The second request is left unanswered, which keeps the new round waiting.
        QCOMPARE(m_imitator->calls.size(), size_t(2));
        QCOMPARE(model.state(), State::waiting);
        QVERIFY(blindShown(screen, QStringLiteral("blindTestWaiting")));
    }

    // Leaving drops the round; its late answer lands nowhere, and coming back
    // starts a fresh one.
    void leavingWhileWaitingDropsTheRound()
    {
        prepare();
        VoiceLabView *view = open();
        click(view->screenWidget(), QStringLiteral("blindTestBack"));
        QCOMPARE(view->model().screen()->kind, Kind::portrait);
        QVERIFY(!voice().voiceBlindRound());
        // The promise is still held in calls after the round is gone, so it can be answered late.
        // Running the events gives that answer its chance to arrive before the check that no round
        // came back.
        m_imitator->answer(0, scrivets);
        QCoreApplication::processEvents();
        QVERIFY(!voice().voiceBlindRound());
        view->model().show(VoiceLabScreen::of(Kind::blindTest));
        QCoreApplication::processEvents();
        // The first request was the dropped round's and the second is the fresh one's.
        QCOMPARE(m_imitator->calls.size(), size_t(2));
        QCOMPARE(blindTest(view)->model().state(), State::waiting);
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestVoiceLabBlindTestScreen)
#include "tst_voicelab_blind_test_screen.moc"
