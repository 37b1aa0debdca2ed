/*
 * Drives the voice sitting as a writer would, with mouse and keyboard on the real Voice Lab
 * widgets, then checks both what is on view and what was stored. A test may first record progress
 * through voice(), then calls open(), which builds a fresh window and routes it to a screen, and
 * then works on the step that stepOf() hands back. Stored answers live in the fixture's workspace,
 * so they outlast a reopened window but not the test. Widgets are found by object name, which
 * makes those names part of what the tests depend on. Steps and margins are replaced while events
 * run, so pointers into them have to be looked up again after a move to another step.
 */
#include "../workspace/VoiceLabFakes.h"
#include "ScreenFixture.h"
#include "Screenshot.h"
#include "design/FocusRing.h"
#include "design/ScrivetFonts.h"
#include "shell/parts/ScreenRegistry.h"
#include "voicelab/VoiceLabScreens.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/VoiceLabView.h"
#include "voicelab/VoiceSittingPairsStep.h"
#include "voicelab/VoiceSittingParagraphsStep.h"
#include "voicelab/VoiceSittingParts.h"
#include "voicelab/VoiceSittingRefusalsStep.h"
#include "voicelab/VoiceSittingSmallPageStep.h"
#include "voicelab/VoiceSittingView.h"
#include "voicelab/models/VoiceLabRouterModel.h"
#include "voicelab/models/VoiceSittingModel.h"
#include "voicelab/models/VoiceSittingStepsModel.h"
#include "workspace/WorkspaceVoice.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace scrivet;
using namespace scrivet::test;
using Kind = VoiceLabScreen::Kind;
using Step = VoiceSittingStep;
using Answer = VoiceDecisions::SittingProgress::PairAnswer;

namespace {

// Both the size the window is given and the size handed to the screenshot calls, so the two agree.
const QSize sittingWindowSize(1440, 900);

// Searches the whole tree below the root, hidden widgets included. A missing name logs a warning
// and gives null, so the log says which name was absent even where the caller uses the result
// straight away.
template <typename T = QWidget>
T *find(QWidget *root, const QString &name)
{
    T *found = root->findChild<T *>(name);
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// The first child of that name that is on view: a rebuilt margin's old
// children linger hidden until they are deleted.
template <typename T = QWidget>
T *shown(QWidget *root, const QString &name)
{
    // Lets pending rebuilds happen first, so the search sees the current children. Visibility is
    // then judged relative to the root, which means a hidden ancestor above the root does not
    // count.
    QCoreApplication::processEvents();
    for (T *child : root->findChildren<T *>(name))
        if (child->isVisibleTo(root))
            return child;
    return nullptr;
}

// Gives a null string when no such text is on view, so a comparison simply fails and QTRY_COMPARE
// can keep asking until the text turns up.
QString shownText(QWidget *root, const QString &name)
{
    VoiceLabText *text = shown<VoiceLabText>(root, name);
    return text ? text->text() : QString();
}

// The texts of the visible VoiceLabText views under a widget, in order.
QStringList shownTexts(QWidget *root)
{
    QCoreApplication::processEvents();
    QStringList texts;
    for (VoiceLabText *text : root->findChildren<VoiceLabText *>())
        if (text->isVisibleTo(root))
            texts << text->text();
    return texts;
}

// A QVERIFY that fails in here marks the test as failed but returns from this helper alone; the
// calling test runs on. The root is not touched after the mouse click, so the click may replace
// the step it was made in.
void click(QWidget *root, const QString &name)
{
    auto *button = find<QAbstractButton>(root, name);
    QVERIFY(button);
    QVERIFY2(button->isVisibleTo(root), qPrintable(name));
    QVERIFY2(button->isEnabled(), qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
    // Gives the consequences of the click one turn of the event loop. Anything that needs longer
    // than that is awaited with QTRY in the tests.
    QCoreApplication::processEvents();
}

// How many dark lines a picture shows in its first pixels from `from`,
// stepping `inwards`.
int darkLinesFrom(const QImage &picture, QPoint from, QPoint inwards)
{
    int lines = 0;
    bool inLine = false;
    // A line is counted where light turns dark, so its thickness does not matter: dark, dark,
    // light, light, dark gives 2. A dark first pixel counts at once because the walk starts
    // outside any line. The caller must leave ten pixels of picture in the direction walked.
    for (int step = 0; step < 10; ++step, from += inwards) {
        const bool dark = picture.pixelColor(from).lightness() < 128;
        lines += dark && !inLine;
        inLine = dark;
    }
    return lines;
}

// Five finished sentences, one more than the four the small page asks for. The same text is typed
// and later compared with what was stored, so it has no space at either end.
const QString fivePast = QStringLiteral(
    "The mug is blue. It holds pens, not coffee. My sister gave it to me. I never wash it. It has a chip.");

} // namespace

// Qt Test runs init() before and cleanup() after each test row, so no row sees another's answers.
// A slot whose name ends in _data fills the table for the slot of the same name without the
// ending.
class TestVoiceSittingScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreenFixture> m_fixture;
    // Owns the whole widget tree. It is declared after the fixture, so even implicit destruction
    // takes the widgets down before the workspace they work on.
    std::unique_ptr<QWidget> m_window;
    // Not owned: it points into the window and is good only until the next open() or cleanup().
    VoiceLabView *m_view = nullptr;
    WorkspaceStore &workspace() { return m_fixture->workspace(); }
    WorkspaceVoice &voice() { return workspace().voice(); }
    // Returns a copy of the stored progress at this moment. Ask again after each action; a copy
    // taken earlier does not change.
    VoiceDecisions::SittingProgress progress() { return voice().voiceDecisions().sitting; }

    // The Voice Lab at 1440 × 900 on the given screen.
    VoiceSittingView *open(const VoiceLabScreen &screen)
    {
        // The registry is needed just to make the screen and goes at the end of open(), while the
        // screen lives on in the window's layout.
        ScreenRegistry registry;
        registerVoiceLabScreens(registry);
        // Assigning here deletes the window of an earlier open() with everything in it. A test may
        // therefore open twice, but pointers from the first time, such as a VoiceSittingView, must
        // not be used again.
        m_window = std::make_unique<QWidget>();
        m_window->resize(sittingWindowSize);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        ScreenWidget *widget = registry.makeScreen(ContentScreen::voiceLab, m_fixture->screenContext());
        m_view = qobject_cast<VoiceLabView *>(widget);
        layout->addWidget(widget);
        // The order matters to what the tests see: the window is shown and the view told that it
        // appeared before the router is sent to the wanted screen, so the step opens in a window
        // already on view.
        m_window->show();
        m_view->appeared();
        m_view->model().show(screen);
        QCoreApplication::processEvents();
        return sitting();
    }
    // Null while the Voice Lab shows another screen, such as the entry or the portrait. It is
    // looked up afresh on each call because routing changes the screen widget.
    VoiceSittingView *sitting() const { return qobject_cast<VoiceSittingView *>(m_view->screenWidget()); }
    template <typename T>
    T *stepOf() const
    {
        // Null when there is no sitting or when another kind of step is on view, so
        // QVERIFY(stepOf<T>()) is itself the check of which step is showing. With T as QWidget it
        // accepts any step.
        return sitting() ? qobject_cast<T *>(sitting()->stepWidget()) : nullptr;
    }

    // Writes straight to the store without touching a widget. The main pairs alone are answered,
    // as passes with no sentence of the writer's own; reserve pairs stay open.
    void answerAllPairs()
    {
        for (const VoiceSittingContent::Pair &pair : VoiceSittingContent::pairs())
            voice().recordPairAnswer(pair.id, Answer{Answer::Case::pass, {}});
    }

    // Collects the label of each checked step button. Comparing the result with a list of one
    // proves both that the right button is marked and that no other is.
    QStringList stepButtonStates()
    {
        QStringList current;
        for (Step step : VoiceSittingModel::listedSteps()) {
            // The buttons are named after the step's number in the enum, so reordering
            // VoiceSittingStep also changes which button sittingStep0 or sittingStep4 names.
            auto *button = find<QAbstractButton>(sitting(), QStringLiteral("sittingStep%1").arg(int(step)));
            if (button->isChecked())
                current << button->text();
        }
        return current;
    }

private slots:
    // Registered once, before any widget is built, because card heights and screenshots depend on
    // the fonts.
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }
    void init()
    {
        m_fixture = std::make_unique<ScreenFixture>();
        // A fixed clock keeps whatever is stamped or shown with the time the same on each run.
        m_fixture->clock().set(WorkspaceFixture::at(2));
    }
    void cleanup()
    {
        // The widgets go first: the view was made from the fixture's screen context and must not
        // outlive the workspace behind it.
        m_window.reset();
        m_fixture.reset();
    }

    void aSittingResumesAtTheFirstOpenStep_data()
    {
        // How many stages are already behind the writer, counted cumulatively: 3 means the pairs,
        // the paragraphs and the small page are done, with a reserve queue waiting.
        QTest::addColumn<int>("done");
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("marked");
        QTest::newRow("nothing yet") << 0 << Step::pairs << "voiceSittingPairs"
                                     << "I · Pairs";
        QTest::newRow("pairs answered") << 1 << Step::paragraphs << "voiceSittingParagraphs"
                                        << "II · Paragraphs";
        QTest::newRow("paragraphs passed") << 2 << Step::smallPage << "voiceSittingSmallPage"
                                           << "III · A small page";
        // The reserve has its own object name but shares the button of the pairs, so "I · Pairs"
        // is the mark for both.
        QTest::newRow("a reserve waiting") << 3 << Step::reserve << "voiceSittingReserve"
                                           << "I · Pairs";
        QTest::newRow("everything done") << 4 << Step::refusals << "voiceSittingRefusals"
                                         << "IV · Refusals";
    }
    void aSittingResumesAtTheFirstOpenStep()
    {
        QFETCH(int, done);
        QFETCH(Step, step);
        QFETCH(QString, objectName);
        QFETCH(QString, marked);
        const QString reserve = VoiceSittingContent::reservePairs().front().id;
        if (done >= 1)
            answerAllPairs();
        if (done >= 2)
            voice().passSittingParagraphs();
        if (done >= 3) {
            voice().passSmallPage();
            // The unknown id joins the queue only in the row that stops at the reserve. A queued
            // id that matches no pair still counts as open for resumeStep(), as the next test
            // shows, so in the last row it would hold the sitting at the reserve instead of
            // letting it reach the refusals.
            voice().storeReserveQueue(done == 3 ? QStringList{reserve, QStringLiteral("no-such-pair")}
                                                : QStringList{reserve});
        }
        // Answering the one queued pair closes the reserve, so the sitting resumes at the
        // refusals.
        if (done >= 4)
            voice().recordPairAnswer(reserve, Answer{Answer::Case::left, {}});
        VoiceSittingView *view = open(VoiceLabScreen::of(Kind::sitting));
        QVERIFY(view);
        QCOMPARE(view->model().step(), step);
        QCOMPARE(view->stepWidget()->objectName(), objectName);
        // For done = 2, for example, this expects exactly "III · A small page" and no second
        // marked button.
        QCOMPARE(stepButtonStates(), QStringList{marked});
        if (step == Step::reserve) {
            // The queue's unknown id is dropped: a round of one, right first.
            auto *pairs = stepOf<VoiceSittingPairsStep>();
            // Two ids were queued, yet the line counts 1 of 1, so the count is taken after the
            // unknown id has been dropped.
            QCOMPARE(find<QLabel>(pairs, QStringLiteral("pairPosition"))->text(),
                     QStringLiteral("One more on this · 1 of 1"));
            QCOMPARE(pairs->model().sentenceOfCard(0), VoiceSittingContent::reservePairs().front().right);
            // "I · Pairs" brings back the ten main pairs from the first.
            click(view, QStringLiteral("sittingStep0"));
            QCOMPARE(stepOf<VoiceSittingPairsStep>()->objectName(), QStringLiteral("voiceSittingPairs"));
            QCOMPARE(find<QLabel>(stepOf<QWidget>(), QStringLiteral("pairPosition"))->text(),
                     QStringLiteral("Pair 1 of 10"));
        }
    }

    void aReserveOfUnknownPairsMovesStraightOn()
    {
        answerAllPairs();
        voice().passSittingParagraphs();
        voice().passSmallPage();
        // Main pairs, paragraphs and small page are all behind the writer, so this queue alone
        // decides where the sitting resumes.
        voice().storeReserveQueue({QStringLiteral("no-such-pair")});
        // The reserve opens empty and hands on to the refusals once shown.
        QCOMPARE(VoiceSittingModel::resumeStep(progress()), Step::reserve);
        open(VoiceLabScreen::of(Kind::sitting));
        // The hand-over happens after the reserve has been shown, in a later turn of the event
        // loop, hence the wait. The step is looked up anew on each try because the widget is
        // replaced meanwhile.
        QTRY_VERIFY(stepOf<VoiceSittingRefusalsStep>());
        QCOMPARE(stepButtonStates(), QStringList{QStringLiteral("IV · Refusals")});
    }

    void theProgressRowJumpsAndLeaves()
    {
        // The sitting view stays the same while its steps change, so this pointer is still good
        // after the jump below. It ends with the second open().
        VoiceSittingView *view = open(VoiceLabScreen::of(Kind::sitting));
        auto *leave = find<QAbstractButton>(view, QStringLiteral("sittingLeave"));
        QCOMPARE(leave->text(), QStringLiteral("About ten minutes · leave whenever"));
        QCOMPARE(leave->accessibleName(), QStringLiteral("Leave the sitting. Your answers are saved."));
        // A jump records nothing; the resume step stays at the pairs.
        click(view, QStringLiteral("sittingStep4"));
        QVERIFY(stepOf<VoiceSittingRefusalsStep>());
        QCOMPARE(stepButtonStates(), QStringList{QStringLiteral("IV · Refusals")});
        QCOMPARE(VoiceSittingModel::resumeStep(progress()), Step::pairs);
        click(view, QStringLiteral("sittingLeave"));
        // A sitting opened without a step goes back to the entry when left, unlike one opened at a
        // step.
        QCOMPARE(m_view->model().screenOnView().kind, Kind::entry);

        // Opened at a step, the sitting goes back to the portrait however it ends.
        open(VoiceLabScreen::sittingAt(Step::paragraphs));
        QVERIFY(stepOf<VoiceSittingParagraphsStep>());
        click(sitting(), QStringLiteral("sittingLeave"));
        QCOMPARE(m_view->model().screenOnView().kind, Kind::portrait);
        open(VoiceLabScreen::of(Kind::sitting));
        click(sitting(), QStringLiteral("sittingPortrait"));
        QCOMPARE(m_view->model().screenOnView().kind, Kind::portrait);
    }

    void aPairIsAnsweredByClicks()
    {
        open(VoiceLabScreen::of(Kind::sitting));
        auto *step = stepOf<VoiceSittingPairsStep>();
        const std::vector<VoiceSittingContent::Pair> &pairs = VoiceSittingContent::pairs();
        // The two card widgets are kept from pair to pair and merely given new sentences, so these
        // pointers serve for the whole round.
        auto *cardA = find<VoiceSittingCard>(step, QStringLiteral("sentenceCardA"));
        auto *cardB = find<VoiceSittingCard>(step, QStringLiteral("sentenceCardB"));
        QCOMPARE(cardA->accessibleName(), QStringLiteral("Sentence A: ") + pairs[0].left);
        // An unanswered first pair offers passing, but neither a next pair, which needs an answer,
        // nor a previous one, which does not exist.
        QVERIFY(find<QWidget>(step, QStringLiteral("passPair"))->isVisibleTo(step));
        QVERIFY(!find<QWidget>(step, QStringLiteral("nextPair"))->isVisibleTo(step));
        QVERIFY(!find<QWidget>(step, QStringLiteral("previousPair"))->isVisibleTo(step));
        QVERIFY(shownTexts(step).contains(QStringLiteral("Nothing marked yet.")));

        // A card answers and stays on the pair with its remark; B replaces A.
        QTest::mouseClick(cardA, Qt::LeftButton);
        QTest::mouseClick(cardB, Qt::LeftButton);
        QVERIFY(cardB->isSelected() && !cardB->isDimmed());
        QVERIFY(!cardA->isSelected() && cardA->isDimmed());
        // The store keeps which sentence was chosen, not which card. On the first pair A holds the
        // left sentence and B the right, so pressing B stores right; on the second pair the same
        // answer would come from A.
        QCOMPARE(progress().pairAnswers.at(pairs[0].id).answer, Answer::Case::right);
        QCOMPARE(shownText(step, QStringLiteral("pairReply")), pairs[0].rightNote);
        QCOMPARE(find<QAbstractButton>(step, QStringLiteral("nextPair"))->text(), QStringLiteral("Next pair →"));
        QVERIFY(!find<QWidget>(step, QStringLiteral("passPair"))->isVisibleTo(step));
        QCOMPARE(shown<QLabel>(step, QStringLiteral("soFarWording"))->text(), QStringLiteral("leans ornate"));
        QVERIFY(windowScreenshot(m_window.get(), sittingWindowSize, QStringLiteral("voicelab-sitting-pair-remark")));

        // The second pair starts right-first; "Neither" moves on with its remark.
        click(step, QStringLiteral("nextPair"));
        QCOMPARE(find<QLabel>(step, QStringLiteral("pairPosition"))->text(), QStringLiteral("Pair 2 of 10"));
        QCOMPARE(cardA->accessibleName(), QStringLiteral("Sentence A: ") + pairs[1].right);
        // The remark on the first pair was already read before moving on with "Next pair", so it
        // is not repeated above the second. It is repeated after "Neither", which leaves its pair
        // at once.
        QVERIFY(!shown(step, QStringLiteral("lastPairReply")));
        click(step, QStringLiteral("neither"));
        QCOMPARE(find<QLabel>(step, QStringLiteral("pairPosition"))->text(), QStringLiteral("Pair 3 of 10"));
        QTRY_COMPARE(shownText(step, QStringLiteral("lastPairReply")), VoiceSittingPairsModel::neitherNote());

        // Writing one's own: blank is refused, the sentence is kept trimmed.
        click(step, QStringLiteral("writeMyWay"));
        auto *draft = find<QPlainTextEdit>(step, QStringLiteral("pairDraft"));
        QVERIFY(find<QWidget>(step, QStringLiteral("pairComposer"))->isVisibleTo(step));
        // A widget has focus only in an active window. Where the platform does not activate the
        // window, this check gives way rather than failing.
        QVERIFY(draft->hasFocus() || !m_window->isActiveWindow());
        QTest::keyClicks(draft, QStringLiteral("   "));
        QVERIFY(!find<QWidget>(step, QStringLiteral("useMine"))->isEnabled());
        // These keys follow the three spaces already typed, so the draft now has blanks at both
        // ends. The stored sentence below has neither.
        QTest::keyClicks(draft, QStringLiteral("The rain kept us in, and we let it. "));
        QVERIFY(windowScreenshot(m_window.get(), sittingWindowSize, QStringLiteral("voicelab-sitting-pair-composing")));
        click(step, QStringLiteral("useMine"));
        QCOMPARE(progress().pairAnswers.at(pairs[2].id).sentence,
                 QStringLiteral("The rain kept us in, and we let it."));
        QCOMPARE(find<QLabel>(step, QStringLiteral("pairPosition"))->text(), QStringLiteral("Pair 4 of 10"));
        QTRY_COMPARE(shownText(step, QStringLiteral("lastPairReply")), VoiceSittingPairsModel::ownNote());

        // Back a pair: the own sentence shows, both cards dimmed.
        click(step, QStringLiteral("previousPair"));
        QVERIFY(find<QWidget>(step, QStringLiteral("ownSentence"))->isVisibleTo(step));
        QVERIFY(cardA->isDimmed() && cardB->isDimmed());
        QVERIFY(!find<QWidget>(step, QStringLiteral("pairComposer"))->isVisibleTo(step));
    }

    void theKeyboardFollowsIntoEachStep()
    {
        // With each pair already answered, "Next pair" is on view throughout and the test can walk
        // the round without choosing anything.
        answerAllPairs();
        // Replaces the pass stored for the first pair, since a later answer to the same id takes
        // the place of the earlier one. Neither card is selected by it, so the selection checked
        // below comes from the Space key.
        voice().recordPairAnswer(VoiceSittingContent::pairs()[0].id, Answer{Answer::Case::neither, {}});
        // The step has to be named: with all pairs answered, a plain sitting would resume at the
        // paragraphs.
        open(VoiceLabScreen::sittingAt(Step::pairs));
        m_window->activateWindow();
        // Keyboard focus can be observed only once the window is active, so the test stops here if
        // that does not happen.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto *step = stepOf<VoiceSittingPairsStep>();
        auto *position = find<QLabel>(step, QStringLiteral("pairPosition"));
        auto *cardA = find<VoiceSittingCard>(step, QStringLiteral("sentenceCardA"));
        QTRY_VERIFY(position->hasFocus());
        QTest::keyClick(position, Qt::Key_Tab);
        QVERIFY(cardA->hasFocus());
        QTest::keyClick(cardA, Qt::Key_Space);
        QVERIFY(cardA->isSelected());
        // The next pair starts the keyboard at its position line.
        auto *next = find<QAbstractButton>(step, QStringLiteral("nextPair"));
        next->setFocus();
        QTest::keyClick(next, Qt::Key_Space);
        QCOMPARE(step->model().index(), 1);
        QVERIFY(position->hasFocus());
        // The round stands at index 1, and eight clicks bring it to index 9, the tenth and last
        // pair, where the button's text changes.
        for (int i = 1; i < 9; ++i)
            click(step, QStringLiteral("nextPair"));
        auto *finish = find<QAbstractButton>(step, QStringLiteral("nextPair"));
        QCOMPARE(finish->text(), QStringLiteral("Finish the pairs"));
        finish->setFocus();
        QTest::keyClick(finish, Qt::Key_Space);
        QVERIFY(stepOf<VoiceSittingParagraphsStep>());
        // Finishing by keyboard carries the focus into the new step, to its first source. The move
        // comes a little after the step itself, so it is awaited.
        QTRY_VERIFY(find<QWidget>(sitting(), QStringLiteral("chip_weekend"))->hasFocus());

        // A jump from the progress row leaves the keyboard on the row.
        auto *page = find<QWidget>(sitting(), QStringLiteral("sittingStep2"));
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Space);
        QVERIFY(stepOf<VoiceSittingSmallPageStep>());
        QVERIFY(page->hasFocus());
    }

    // However the writer moves to another pair, the keyboard lands on its
    // position line, in view and inside the Voice Lab, where Space chooses
    // nothing: a sentence is chosen only on a card the writer moved to.
    void movingOnLeavesNoCardUnderTheKeyboard_data()
    {
        QTest::addColumn<QString>("action");
        // "Previous" exists only from the second pair on. "Pass" needs it too, because the test
        // answers the first pair, and an answered pair no longer offers a pass.
        QTest::addColumn<bool>("fromSecondPair");
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("next pair, clicked") << "nextPair" << false << false;
        QTest::newRow("next pair, by Space") << "nextPair" << false << true;
        QTest::newRow("neither, by Space") << "neither" << false << true;
        QTest::newRow("pass, by Space") << "passPair" << true << true;
        QTest::newRow("previous pair, by Space") << "previousPair" << true << true;
    }
    void movingOnLeavesNoCardUnderTheKeyboard()
    {
        QFETCH(QString, action);
        QFETCH(bool, fromSecondPair);
        QFETCH(bool, byKeyboard);
        open(VoiceLabScreen::of(Kind::sitting));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto *step = stepOf<VoiceSittingPairsStep>();
        auto *position = find<QLabel>(step, QStringLiteral("pairPosition"));
        // Answers the first pair, which brings its "Next pair" button on view for the rows that
        // need it.
        click(step, QStringLiteral("sentenceCardA"));
        if (fromSecondPair)
            click(step, QStringLiteral("nextPair"));
        const int shownBefore = step->model().index();

        auto *button = find<QAbstractButton>(step, action);
        const bool screenshots = byKeyboard && action == u"nextPair";
        if (byKeyboard) {
            // Reached by the keyboard, so the window shows focus rings.
            button->setFocus();
            // setFocus() alone does not count as a move by keyboard. Tab away and Backtab home
            // again do, and they end on the same button; the second key goes to whichever widget
            // the first one reached.
            QTest::keyClick(button, Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QVERIFY(button->hasFocus());
            if (screenshots)
                QVERIFY(windowScreenshot(m_window.get(), sittingWindowSize,
                                         QStringLiteral("voicelab-sitting-pair-before-next")));
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCoreApplication::processEvents();
        // Only a change is asked for, since the direction differs by row: "nextPair" goes from 0
        // to 1, "previousPair" from 1 to 0.
        QVERIFY(step->model().index() != shownBefore);
        if (screenshots)
            QVERIFY(windowScreenshot(m_window.get(), sittingWindowSize,
                                     QStringLiteral("voicelab-sitting-pair-after-next")));

        // Space where the keyboard landed chooses nothing and stays on the pair.
        QWidget *landed = QApplication::focusWidget();
        // Rules out both lost focus and focus that fell to something outside the step, where Space
        // could act on another control.
        QVERIFY(landed && step->isAncestorOf(landed));
        // A full copy of the answers, so that any answer added, changed or removed by the next key
        // shows as a difference.
        const auto answers = progress().pairAnswers;
        const int shownAfter = step->model().index();
        QTest::keyClick(landed, Qt::Key_Space);
        QCoreApplication::processEvents();
        QVERIFY(progress().pairAnswers == answers);
        QCOMPARE(step->model().index(), shownAfter);
        // It landed on the pair's position line, in its ring when the writer
        // moves with the keyboard.
        QCOMPARE(QApplication::focusWidget(), position);
        // Focus and its ring are separate: a click on "Next pair" moves the focus to the position
        // line too, but without drawing the ring.
        QCOMPARE(showsFocusRing(*position), byKeyboard);

        // The writer's own move to a card, then Space, chooses it.
        QTest::keyClick(position, Qt::Key_Tab);
        auto *cardA = find<VoiceSittingCard>(step, QStringLiteral("sentenceCardA"));
        QVERIFY(cardA->hasFocus());
        QTest::keyClick(cardA, Qt::Key_Space);
        QVERIFY(cardA->isSelected());
    }

    void aChosenCardShowsTheKeyboardOnIt_data()
    {
        // One row for each step that has cards to choose. The three kinds of card are all reached
        // as VoiceSittingSelectable, so one test body covers them.
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("card");
        QTest::newRow("a pair's sentence") << Step::pairs << QStringLiteral("sentenceCardA");
        QTest::newRow("a paragraph's source")
            << Step::paragraphs << QStringLiteral("chip_") + VoiceSittingContent::paragraphSources().front().id;
        QTest::newRow("a refusal") << Step::refusals
                                   << QStringLiteral("refusal_") + VoiceSittingContent::refusals().front().id;
    }

    // A chosen card the keyboard is on shows its focus ring as well as its
    // selection outline, which stays as it is.
    void aChosenCardShowsTheKeyboardOnIt()
    {
        QFETCH(Step, step);
        QFETCH(QString, card);
        open(VoiceLabScreen::sittingAt(step));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto *chosen = find<VoiceSittingSelectable>(sitting(), card);
        QVERIFY(chosen);
        // Chosen with the mouse first, so that the keys sent later only move the focus and leave
        // the selection alone.
        click(sitting(), card);
        QVERIFY(chosen->isSelected());
        // Reached by the keyboard, so the window shows focus rings.
        chosen->setFocus();
        QTest::keyClick(chosen, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(chosen->hasFocus());
        QVERIFY(showsFocusRing(*chosen));
        const QImage focused = chosen->grab().toImage();
        // Makes the row's name fit for a picture's name: "a pair's sentence" becomes
        // "a-pairs-sentence".
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u'\'');
        QVERIFY(windowScreenshot(m_window.get(), sittingWindowSize,
                                 QStringLiteral("voicelab-sitting-chosen-focused-") + name));
        closeUp(chosen, QStringLiteral("voicelab-sitting-chosen-focused-close-up-") + name, 2);
        // Tab moves the focus off the card but leaves it chosen, so the two pictures differ by the
        // focus ring and not by the selection.
        QTest::keyClick(chosen, Qt::Key_Tab);
        QVERIFY(!chosen->hasFocus());
        const QImage unfocused = chosen->grab().toImage();

        QCOMPARE(focused.size(), unfocused.size());
        // From each edge inwards: the selection outline, and on the focused
        // card a light gap, then the ring; the outline's own pixels stay.
        const QPoint middle(focused.width() / 2, focused.height() / 2);
        // One starting point in the middle of each side, with the step that leads inwards. In a
        // picture of 200 by 80 the left walk starts at (0, 40) and goes right, the right one at
        // (199, 40) and goes left.
        const struct {
            QPoint from;
            QPoint inwards;
        } edges[] = {{{0, middle.y()}, {1, 0}},
                     {{focused.width() - 1, middle.y()}, {-1, 0}},
                     {{middle.x(), 0}, {0, 1}},
                     {{middle.x(), focused.height() - 1}, {0, -1}}};
        for (const auto &edge : edges) {
            // The outermost pixel belongs to the selection outline and must be the same with and
            // without focus. The counts then tell the rest: a ring drawn touching the outline
            // would merge into one line and give 1 instead of 2.
            QCOMPARE(focused.pixelColor(edge.from), unfocused.pixelColor(edge.from));
            QCOMPARE(darkLinesFrom(unfocused, edge.from, edge.inwards), 1);
            QCOMPARE(darkLinesFrom(focused, edge.from, edge.inwards), 2);
        }
    }

    // Each pair's cards take the height of their sentences in the first
    // frame the pair shows: a card is never painted cut to the height of
    // the pair before it.
    void eachPairsCardsFitTheirSentencesAtOnce()
    {
        open(VoiceLabScreen::of(Kind::sitting));
        auto *step = stepOf<VoiceSittingPairsStep>();
        const QList<VoiceSittingCard *> cards{find<VoiceSittingCard>(step, QStringLiteral("sentenceCardA")),
                                              find<VoiceSittingCard>(step, QStringLiteral("sentenceCardB"))};
        // Here pair is the index reached after the click on "Next pair": with ten pairs it runs
        // from 1 to 8. The size is cast to a signed type before the subtraction, so the comparison
        // with the int stays signed.
        for (int pair = 1; pair < qsizetype(VoiceSittingContent::pairs().size()) - 1; ++pair) {
            // The pair has to be answered before "Next pair" can be clicked, and the remark this
            // brings is part of the layout the next pair starts from.
            click(step, QStringLiteral("sentenceCardA"));
            // One turn of the event loop: what the next paint is given.
            click(step, QStringLiteral("nextPair"));
            QCOMPARE(step->model().index(), pair);
            for (VoiceSittingCard *card : cards)
                QCOMPARE(card->height(), card->heightForWidth(card->width()));
        }
    }

    void theLastPairEndsTheRoundFromItsOwnClick_data()
    {
        QTest::addColumn<QString>("action");
        // The answer expected in the store for the tenth pair once the round has ended.
        QTest::addColumn<Answer::Case>("stored");
        QTest::newRow("neither") << "neither" << Answer::Case::neither;
        QTest::newRow("use mine") << "useMine" << Answer::Case::own;
        QTest::newRow("pass") << "passPair" << Answer::Case::pass;
        // Card A of the tenth pair shows its right sentence.
        QTest::newRow("finish") << "nextPair" << Answer::Case::right;
    }
    void theLastPairEndsTheRoundFromItsOwnClick()
    {
        QFETCH(QString, action);
        QFETCH(Answer::Case, stored);
        open(VoiceLabScreen::of(Kind::sitting));
        // A QPointer turns null when its widget is deleted. The checks at the end need that to
        // tell a step that is merely hidden from one that is gone.
        QPointer<VoiceSittingPairsStep> step = stepOf<VoiceSittingPairsStep>();
        // Each pass moves on by one, so nine of them lead from the first pair to the tenth.
        for (int i = 0; i < 9; ++i)
            click(step, QStringLiteral("passPair"));
        QCOMPARE(find<QLabel>(step, QStringLiteral("pairPosition"))->text(), QStringLiteral("Pair 10 of 10"));
        if (action == QStringLiteral("useMine")) {
            click(step, QStringLiteral("writeMyWay"));
            QTest::keyClicks(find<QPlainTextEdit>(step, QStringLiteral("pairDraft")), QStringLiteral("Mine, then."));
        }
        // "Finish the pairs" is offered only for an answered pair, so a card is chosen first. It
        // stays on the pair, and the round ends with the click further down.
        if (action == QStringLiteral("nextPair")) {
            QTest::mouseClick(find<QWidget>(step, QStringLiteral("sentenceCardA")), Qt::LeftButton);
            QCOMPARE(find<QAbstractButton>(step, QStringLiteral("nextPair"))->text(),
                     QStringLiteral("Finish the pairs"));
        }
        click(step, action);
        // The round ended inside its own click: the old step is hidden, not
        // yet deleted, and goes once the click has returned.
        QCOMPARE(sitting()->model().step(), Step::paragraphs);
        QVERIFY(stepOf<VoiceSittingParagraphsStep>());
        QVERIFY(step);
        QVERIFY(step->isHidden());
        // The old step still stands at the last pair, index 9; ending the round did not push its
        // index past the end.
        QCOMPARE(step->model().index(), 9);
        // Deletion waits for the event loop, so it is awaited here. Deleting the step during the
        // click would destroy the button whose handler is still running.
        QTRY_VERIFY(!step);
        QCOMPARE(progress().pairAnswers.at(VoiceSittingContent::pairs().back().id).answer, stored);
    }

    void aParagraphIsReadWhileTheStepStaysUsable()
    {
        // This reader keeps a request open until the test answers it, which makes the time in
        // between observable. It is set before the step opens, and the test holds on to it to
        // answer later.
        auto reader = std::make_shared<HeldPieceReader>();
        workspace().setVoicePieceReader(reader);
        open(VoiceLabScreen::sittingAt(Step::paragraphs));
        auto *step = stepOf<VoiceSittingParagraphsStep>();
        auto *keep = find<QAbstractButton>(step, QStringLiteral("keepParagraph"));
        // The untouched source does not count as the writer's version, so there is nothing to keep
        // yet.
        QVERIFY(!keep->isEnabled());
        QCOMPARE(find<QAbstractButton>(step, QStringLiteral("paragraphsPass"))->text(),
                 QStringLiteral("Pass on these"));
        QCOMPARE(step->editor()->accessibleName(), QStringLiteral("Your version of a weekend"));

        // Every sentence rewritten: the version counts and is read.
        step->editor()->selectAll();
        QTest::keyClicks(step->editor(),
                         QStringLiteral("Rain all Saturday. We did the chores we'd dodged for weeks. "
                                        "Sunday cleared, so we walked the lake. Half work, half rest."));
        QVERIFY(keep->isEnabled());
        click(step, QStringLiteral("keepParagraph"));
        QVERIFY(shownTexts(step).contains(QStringLiteral("Reading your version…")));
        // The mark is looked up below its own chip, because the object name keptMark says nothing
        // about which source it belongs to.
        QVERIFY(find<QWidget>(step, QStringLiteral("chip_weekend"))
                    ->findChild<QLabel *>(QStringLiteral("keptMark"))
                    ->isVisibleTo(step));
        QCOMPARE(find<QAbstractButton>(step, QStringLiteral("tryNextParagraph"))->text(),
                 QStringLiteral("Try something kept →"));
        QCOMPARE(find<QAbstractButton>(step, QStringLiteral("paragraphsPass"))->text(),
                 QStringLiteral("That's enough"));
        // The request reaches the reader some time after the click. A count of exactly 1 also
        // shows that keeping the version once asks once.
        QTRY_COMPARE(reader->calls.count(), 1);
        QVERIFY(
            windowScreenshot(m_window.get(), sittingWindowSize, QStringLiteral("voicelab-sitting-paragraph-reading")));

        // Meanwhile another source can be chosen; its margin is its own.
        click(step, QStringLiteral("tryNextParagraph"));
        QCOMPARE(step->model().selectedID(), QStringLiteral("coat"));
        QVERIFY(!shownTexts(step).contains(QStringLiteral("Reading your version…")));
        click(step, QStringLiteral("chip_weekend"));
        // Answers the first held request, index 0, after the writer has gone to another source and
        // come back. The note still lands with the paragraph it was asked for.
        reader->read(0, 30);
        QTRY_COMPARE(shownText(step, QStringLiteral("paragraphNote")), QStringLiteral("Plain."));
        QVERIFY(
            windowScreenshot(m_window.get(), sittingWindowSize, QStringLiteral("voicelab-sitting-paragraph-notes")));
        click(step, QStringLiteral("onToSmallPage"));
        QCOMPARE(sitting()->model().step(), Step::smallPage);
    }

    void aPagePastTheCeiling()
    {
        auto reader = std::make_shared<HeldPieceReader>();
        workspace().setVoicePieceReader(reader);
        open(VoiceLabScreen::sittingAt(Step::smallPage));
        auto *step = stepOf<VoiceSittingSmallPageStep>();
        auto *dots = find<QWidget>(step, QStringLiteral("sentenceDots"));
        auto *ceiling = find<VoiceLabText>(step, QStringLiteral("ceilingNote"));
        // The dots are painted, so their accessible name is the place where the count can be read
        // as text.
        QCOMPARE(dots->accessibleName(), QStringLiteral("0 sentences of about 4"));
        QVERIFY(!ceiling->isVisibleTo(step));
        QVERIFY(!find<QWidget>(step, QStringLiteral("keepPage"))->isEnabled());

        // "It holds" has no end yet and is not counted, so two beginnings make one sentence. One
        // finished sentence is enough to keep the page.
        QTest::keyClicks(step->editor(), QStringLiteral("The mug is blue. It holds"));
        QCOMPARE(dots->accessibleName(), QStringLiteral("1 sentence of about 4"));
        QVERIFY(find<QWidget>(step, QStringLiteral("keepPage"))->isEnabled());
        step->editor()->selectAll();
        QTest::keyClicks(step->editor(), fivePast);
        QCOMPARE(dots->accessibleName(), QStringLiteral("5 sentences of about 4"));
        // The ceiling is a remark and not a limit: the note appears at the fifth sentence, and the
        // page can still be kept.
        QVERIFY(ceiling->isVisibleTo(step));
        QCOMPARE(ceiling->text(), QStringLiteral("Past the ceiling — keep going if it's flowing."));
        // Five dots: the fifth below the four, so the column grew.
        QCOMPARE(dots->height(), 8 + 5 * 10 + 4 * 8);
        QVERIFY(
            windowScreenshot(m_window.get(), sittingWindowSize, QStringLiteral("voicelab-sitting-page-past-ceiling")));

        click(step, QStringLiteral("keepPage"));
        // The page is stored word for word when it is kept, before any reading has come back.
        QCOMPARE(progress().smallPage, std::optional(fivePast));
        QVERIFY(shown(step, QStringLiteral("pageReading")));
        QVERIFY(find<QWidget>(step, QStringLiteral("onToRefusals"))->isVisibleTo(step));
        QTRY_COMPARE(reader->calls.count(), 1);
        // A failed reading replaces the waiting text with a note of its own. The kept page does
        // not depend on the reading.
        reader->calls.fail(0);
        QTRY_COMPARE(shownText(step, QStringLiteral("pageNote")), VoiceSittingSmallPageModel::unreadNote());
        // Editing again brings back the keep button.
        QTest::keyClicks(step->editor(), QStringLiteral(" Still."));
        QVERIFY(find<QWidget>(step, QStringLiteral("keepPage"))->isVisibleTo(step));
        QVERIFY(!find<QWidget>(step, QStringLiteral("onToRefusals"))->isVisibleTo(step));
    }

    void refusalsAreCheckedAndStoredOnTheWayOut()
    {
        // Starts from two stored refusals: one that the step lists and one whose id it does not
        // know. The second must come through the visit unharmed although no row stands for it.
        QVERIFY(voice().updateVoiceDecisions([](VoiceDecisions &d) {
            d.wonts = {QStringLiteral("raised-voice"), QStringLiteral("left-from-before")};
        }));
        open(VoiceLabScreen::sittingAt(Step::refusals));
        auto *step = stepOf<VoiceSittingRefusalsStep>();
        auto *raised = find<VoiceSittingSelectable>(step, QStringLiteral("refusal_raised-voice"));
        QVERIFY(raised->isSelected());
        click(step, QStringLiteral("refusal_throat-clearing"));
        click(step, QStringLiteral("refusal_meeting-speak"));
        QStringList notes;
        // Old notes can linger hidden after the margin is rebuilt, so only those on view are
        // gathered, in the order of the widget's children.
        for (VoiceLabText *note : step->findChildren<VoiceLabText *>(QStringLiteral("refusalNote")))
            if (note->isVisibleTo(step))
                notes << note->text();
        // Looks the expected note up by id, so the test follows the content when its wording
        // changes. An unknown id gives an empty string.
        const auto noteOf = [](const QString &id) {
            for (const VoiceSittingContent::Refusal &refusal : VoiceSittingContent::refusals())
                if (refusal.id == id)
                    return refusal.note;
            return QString();
        };
        // In the refusals' order, not the order of checking.
        QCOMPARE(notes,
                 QStringList({noteOf(QStringLiteral("throat-clearing")), noteOf(QStringLiteral("meeting-speak")),
                              noteOf(QStringLiteral("raised-voice"))}));
        QVERIFY(windowScreenshot(m_window.get(), sittingWindowSize, QStringLiteral("voicelab-sitting-refusals")));

        // Pressing a checked row unchecks it; the unknown stored id survives.
        QTest::mouseClick(raised, Qt::LeftButton);
        QVERIFY(!raised->isSelected());
        click(step, QStringLiteral("seePortrait"));
        // Two ids came from the store and two were checked; "raised-voice" was unchecked again,
        // which leaves three. The comparison is between sets, so order plays no part here.
        QCOMPARE(voice().voiceDecisions().wonts,
                 std::set<QString>({QStringLiteral("throat-clearing"), QStringLiteral("meeting-speak"),
                                    QStringLiteral("left-from-before")}));
        QVERIFY(progress().refusalsDone);
        QCOMPARE(m_view->model().screenOnView().kind, Kind::portrait);
    }

    void nothingRefusedSaysSo()
    {
        open(VoiceLabScreen::sittingAt(Step::refusals));
        auto *step = stepOf<VoiceSittingRefusalsStep>();
        QVERIFY(shownTexts(step).contains(VoiceSittingRefusalsModel::nothingYet()));
        click(step, QStringLiteral("seePortrait"));
        // Having refused nothing is a finished answer: the set stays empty while refusalsDone is
        // set, and that flag is what tells it apart from a step not yet visited.
        QVERIFY(voice().voiceDecisions().wonts.empty());
        QVERIFY(progress().refusalsDone);
    }
};

// Supplies main() with the application object the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestVoiceSittingScreens)
#include "tst_voice_sitting_screens.moc"
