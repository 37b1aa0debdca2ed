/*
 * Drives the main window with simulated clicks and keys and checks what the writer would see: the
 * screen for the workspace's location, the prompt sidebar, toast, popovers, rail and breathing
 * dot. Before each test, init builds a fresh fixture and ceremony controller. A window test
 * usually puts pieces and a location into the store, calls open to build the window on them, then
 * changes the store or clicks a widget and reads the result back. Where the screen follows a
 * change through the event loop, drainEvents stands between the change and its check. Pictures are
 * written along the way.
 */
#include "Screenshot.h"
#include "ShellFixture.h"
#include "TabCycle.h"
#include "app/MainWindow.h"
#include "design/Popover.h"
#include "design/ScrivetFonts.h"
#include "design/core/Motion.h"
#include "design/core/Palette.h"
#include "shell/ContentView.h"
#include "shell/DeskHeading.h"
#include "shell/EmptyDeskView.h"
#include "shell/ExportToast.h"
#include "shell/FormChip.h"
#include "shell/MentorPresenceButton.h"
#include "shell/MentorStatusSheet.h"
#include "shell/PromptSidebar.h"
#include "shell/RailDestination.h"
#include "shell/RailGlyph.h"
#include "shell/SaveFailureLine.h"
#include "shell/VoiceLabPulse.h"
#include "shell/WorkspaceRail.h"
#include "shell/core/GenericFeedbackNudgeModel.h"
#include "shell/core/RailCeremonyController.h"
#include "shell/parts/AddPromptAffordance.h"
#include "shell/parts/GenericFeedbackNudge.h"
#include "shell/parts/ScreenRegistry.h"
#include "shell/parts/ScreenWidget.h"
#include "workspace/MentorPresenceController.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Counts the paint events of a widget of the rail that reach a rectangle of
// the rail.
class RailPaintCounter final : public QObject {
public:
    // The rectangle is in the rail's coordinates. The widget is watched, not owned, and Qt drops
    // the filter when the counter is destroyed, so a counter on a test's stack may go before the
    // widget does.
    RailPaintCounter(QWidget *widget, QRect inRail) : m_widget(widget), m_inRail(inRail)
    {
        widget->installEventFilter(this);
    }
    int count = 0;

protected:
    // Tests the bounding rectangle of the painted region, not its single pieces. A region in two
    // parts on either side of the rectangle therefore counts too, so the count can err upwards but
    // does not miss a paint.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        QRect painted = static_cast<QPaintEvent *>(event)->region().boundingRect();
        // A paint region comes in the widget's own coordinates, and pos() moves it into those of
        // its parent. That is right for direct children of the rail: one at (10, 300) that paints
        // (0, 0, 40, 40) is tested as (10, 300, 40, 40). The rail is left alone, as its pos()
        // would add its own offset within its parent.
        if (m_widget->objectName() != QStringLiteral("workspaceRail"))
            painted.translate(m_widget->pos());
        if (painted.intersects(m_inRail))
            ++count;
        // False lets the event go on to the widget, which still paints as usual.
        return false;
    }

private:
    QWidget *m_widget;
    QRect m_inRail;
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_fixture;
    // Works on the fixture's preferences and is passed to the content view by reference, so it is
    // built after the fixture and destroyed after the window.
    std::unique_ptr<RailCeremonyController> m_ceremony;
    // Borrowed from the fixture, which owns it; null between tests.
    MentorPresenceController *m_presence = nullptr;
    // A test that wants its own screens registers them here before open().
    ScreenRegistry m_screens;
    std::unique_ptr<MainWindow> m_window;
    // Owned by the window as its central widget, so it may be used only between open() and
    // cleanup().
    ContentView *m_content = nullptr;

    WorkspaceStore &workspace() { return m_fixture->workspace(); }

    // The hooks and the material map function reach the content view when it is built and cannot
    // be given later. A failed QVERIFY in here returns from open() alone: the test is marked as
    // failed, but its caller carries on with the next line.
    void open(ContentView::Hooks hooks = {}, std::function<void(Project &, QWidget *)> openMaterialMap = {})
    {
        m_window = std::make_unique<MainWindow>();
        m_content = new ContentView(m_fixture->screenContext(std::move(openMaterialMap)), *m_ceremony, m_screens,
                                    std::move(hooks));
        m_window->setCentralWidget(m_content);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The breathing dot sits on the Voice Lab's top trailing corner, clear
    // of the other destinations.
    static bool dotMarksTheVoiceLab(WorkspaceRail &rail)
    {
        // geometry() is relative to the parent, so these rectangles can be compared directly only
        // while the dot and the destinations are children of the same widget.
        const QRect dot = rail.voiceLabPulse()->geometry();
        const QRect voiceLab = rail.destination(3)->geometry();
        bool clear = true;
        for (int i = 0; i < 3; ++i)
            clear = clear && !rail.destination(i)->geometry().intersects(dot);
        // The dot's centre must lie inside the button, strictly right of and above the button's
        // centre. For a button at (10, 300) of 40 × 40 that centre is (29, 319): a dot centred at
        // (42, 308) passes, one at (29, 308) does not.
        if (rail.voiceLabPulse()->isVisible() && voiceLab.contains(dot.center()) &&
            dot.center().x() > voiceLab.center().x() && dot.center().y() < voiceLab.center().y() && clear)
            return true;
        // The caller's QVERIFY can say only that the answer was false, so the positions are
        // printed here.
        qWarning("dot at %d, %d; Voice Lab at %d, %d", dot.center().x(), dot.center().y(), voiceLab.x(), voiceLab.y());
        return false;
    }

    // The window at 1440 × 900, with any open popover drawn where it stands.
    void picture(const QString &name, QWidget *popover = nullptr)
    {
        // Handles pending layout and repaint events first, so that the picture shows the state the
        // test has just reached.
        drainEvents();
        QVERIFY(windowScreenshot(m_window.get(), QSize(1440, 900), QStringLiteral("shell-") + name, {popover}));
    }

    // A part of the window four times its size, for looking at small drawings.
    void closeUp(QWidget *widget, const QString &name) { test::closeUp(widget, QStringLiteral("shell-") + name); }

    // Makes the piece active with its second prompt open. The prompts differ on purpose: the first
    // has an interview turn and a draft, the second only a turn, the third neither. Because the
    // third is not the active one, a click on its row has a visible effect.
    Project *pieceWithThreePrompts()
    {
        Project *piece = m_fixture->project(QStringLiteral("College applications"));
        Prompt *one = m_fixture->prompt(piece,
                                        QStringLiteral("Describe a place where you are perfectly content. "
                                                       "What do you do there, and why is it meaningful to you?"),
                                        0);
        Prompt *two = m_fixture->prompt(piece, QStringLiteral("Why this college? (250 words)"), 1);
        m_fixture->prompt(piece, QStringLiteral("Tell us about a problem you have solved."), 2);
        m_fixture->interviewTurn(piece, one);
        m_fixture->draft(piece, one->id(), 1, 3);
        m_fixture->interviewTurn(piece, two);
        workspace().setActiveProject(piece);
        workspace().setActivePrompt(two);
        return piece;
    }

private Q_SLOTS:
    // Runs once, ahead of any window, so that text is measured and drawn with the application's
    // fonts from the first layout on.
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }

    void init()
    {
        // The setting is global. Tests that allow motion put it back themselves, but a failed
        // check leaves a test early, so it is set again before each one.
        setReduceMotion(true);
        m_fixture = std::make_unique<ShellFixture>();
        m_ceremony = std::make_unique<RailCeremonyController>(m_fixture->preferences(), ShellFixture::at(1));
        m_presence = &m_fixture->presence;
    }

    void cleanup()
    {
        // The window goes first because its content works with the registry, the ceremony
        // controller and the fixture's store. The ceremony goes before the fixture, whose
        // preferences it uses.
        m_window.reset();
        m_screens = ScreenRegistry();
        m_presence = nullptr;
        m_ceremony.reset();
        m_fixture.reset();
    }

    // A failed save shows in one sentence over whatever screen is up, stays
    // across a change of screen, and goes once a save writes the changes.
    void aFailedSaveShowsWhileTheWriterWorks()
    {
        Project *piece = pieceWithThreePrompts();
        // Writes the fixture's own changes first, so that the rename further down is what fails to
        // save.
        QVERIFY(m_fixture->context().save());
        open();
        auto *line = m_window->findChild<SaveFailureLine *>(QStringLiteral("saveFailureLine"));
        QVERIFY(line);
        QVERIFY(!line->isVisible());

        PlainConnection other(m_fixture->path());
        // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write.
        // While this second connection holds it, the store cannot write to the same database file.
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        // Has to stand before the call that logs the warning. It is also a check: Qt Test fails
        // the test if the expected message does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Workspace\\] A save failed")));
        workspace().renameProject(*piece, QStringLiteral("Renamed"));
        // No events are handled between the rename and this check, so the rename itself must have
        // tried to save and shown the line.
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), workspace().saveFailureText());
        QVERIFY(!line->text().isEmpty());
        workspace().setLocation(WorkspaceLocation::newDraft);
        drainEvents();
        QVERIFY(line->isVisible());
        // Mapped into the window's coordinates, since the line's own geometry is relative to its
        // parent and would not show that it had slipped past the window's edge.
        const QRect shown(line->mapTo(m_window.get(), QPoint(0, 0)), line->size());
        QVERIFY2(m_window->rect().contains(shown), "the sentence stands inside the window");
        QVERIFY(line->height() >= 30);
        picture(QStringLiteral("save-failed"));

        // Gives the write lock back. The rename is still unsaved in the context, so the next save
        // writes it, and that success takes the line away.
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        QVERIFY(m_fixture->context().save());
        QVERIFY(!line->isVisible());
    }

    void theDeskStartsAPieceFromALine()
    {
        workspace().setLocation(WorkspaceLocation::newDraft);
        open();
        QCOMPARE(m_content->screen(), ContentScreen::newDraftDesk);
        auto *heading = m_window->findChild<DeskHeading *>(QStringLiteral("deskHeading"));
        QCOMPARE(heading->accessibleName(), QStringLiteral("A room for writing."));
        // No Word import given: its link is not offered.
        QVERIFY(!m_window->findChild<QWidget *>(QStringLiteral("openWordFile"))->isVisible());
        picture(QStringLiteral("empty-desk"));
        auto *field = m_window->findChild<QLineEdit *>(QStringLiteral("deskField"));
        // The spaces at both ends are typed on purpose: the piece's seed text is expected without
        // them.
        QTest::keyClicks(field, QStringLiteral("  a speech for my grandmother  "));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(workspace().activeProject());
        QCOMPARE(workspace().activeProject()->seedText(), QStringLiteral("a speech for my grandmother"));
        // The store has its new piece as soon as Return is pressed; the screen is checked after
        // the event loop has run.
        drainEvents();
        QCOMPARE(m_content->screen(), ContentScreen::workshop);
    }

    void theWordLinkStartsTheGivenImport()
    {
        workspace().setLocation(WorkspaceLocation::newDraft);
        QWidget *given = nullptr;
        // The hook receives the desk it was started from. It is called on the click, while the
        // captured local is still alive.
        open({[&given](QWidget *desk) { given = desk; }});
        auto *link = m_window->findChild<QAbstractButton *>(QStringLiteral("openWordFile"));
        QVERIFY(link->isVisible());
        picture(QStringLiteral("empty-desk-with-word-link"));
        QTest::mouseClick(link, Qt::LeftButton);
        // qobject_cast gives null for a null pointer as well as for another class, so this fails
        // both when the hook was not called and when it was handed some other widget.
        QVERIFY(qobject_cast<EmptyDeskView *>(given));
    }

    void somethingElseStartsAPiece()
    {
        workspace().setLocation(WorkspaceLocation::newDraft);
        open();
        auto *chip = m_window->findChild<FormChip *>(QStringLiteral("formChip_something"));
        QCOMPARE(chip->accessibleName(), QStringLiteral("Form: something else"));
        QTest::mouseClick(chip, Qt::LeftButton);
        QVERIFY(workspace().activeProject());
        // No line was typed, so there is no text to name the piece after and it is called
        // Untitled.
        QCOMPARE(workspace().activeProject()->title(), QStringLiteral("Untitled"));
        QCOMPARE(workspace().location(), WorkspaceLocation::workshop);
    }

    void nothingUnderwayLeadsOneWay()
    {
        // Nothing has been added to the store, so the window opens at the workshop without an
        // active piece, which shows this screen in the workshop's place.
        open();
        QCOMPARE(m_content->screen(), ContentScreen::nothingUnderway);
        picture(QStringLiteral("nothing-underway-voice"));
        m_fixture->populateVoice();
        m_fixture->project(QStringLiteral("Set aside"))->archivedAt.set(ShellFixture::at(2));
        // Goes away and comes back, with events handled at both steps, so that the sentence is
        // read from a screen reached after the voice and the archived piece were added.
        workspace().setLocation(WorkspaceLocation::library);
        drainEvents();
        workspace().setLocation(WorkspaceLocation::workshop);
        drainEvents();
        // Searched under the current screen and not the window, so that a label of the same name
        // in a screen already left cannot be found instead.
        auto *body = m_content->currentScreen()->findChild<QLabel *>(QStringLiteral("nothingUnderwayBody"));
        QCOMPARE(body->text(), QStringLiteral("Your pieces are finished or set aside."));
        picture(QStringLiteral("nothing-underway"));
        QTest::mouseClick(
            m_content->currentScreen()->findChild<QAbstractButton *>(QStringLiteral("nothingUnderwayButton")),
            Qt::LeftButton);
        QCOMPARE(workspace().location(), WorkspaceLocation::newDraft);
    }

    // Each place shows the screen its folder registered, built once for the
    // navigation that reached it.
    void eachLocationShowsItsRegisteredScreen_data()
    {
        QTest::addColumn<WorkspaceLocation>("location");
        QTest::addColumn<ContentScreen>("screen");
        QTest::newRow("library") << WorkspaceLocation::library << ContentScreen::library;
        QTest::newRow("voice lab") << WorkspaceLocation::voiceLab << ContentScreen::voiceLab;
        QTest::newRow("onboarding") << WorkspaceLocation::voiceLabOnboarding << ContentScreen::voiceLabOnboarding;
        QTest::newRow("critique") << WorkspaceLocation::critique << ContentScreen::critique;
        QTest::newRow("trash") << WorkspaceLocation::trash << ContentScreen::trash;
        QTest::newRow("archive") << WorkspaceLocation::archive << ContentScreen::archive;
        QTest::newRow("versions") << WorkspaceLocation::versions << ContentScreen::versions;
    }

    void eachLocationShowsItsRegisteredScreen()
    {
        QFETCH(WorkspaceLocation, location);
        QFETCH(ContentScreen, screen);
        std::map<ContentScreen, int> built;
        for (const ContentScreen each : allContentScreens) {
            // Screens that the content view makes itself do not come from the registry, so a
            // builder registered for them would have no part in this test.
            if (ContentView::buildsItself(each))
                continue;
            // The screen is captured by value because the loop variable changes. The counter is
            // captured by reference, so no builder may run after the test function ends; cleanup()
            // empties the registry.
            m_screens.setScreen(each, [each, &built](const ScreenContext &) {
                ++built[each];
                auto *widget = new ScreenWidget;
                widget->setObjectName(QStringLiteral("registered%1").arg(static_cast<int>(each)));
                return widget;
            });
        }
        pieceWithThreePrompts();
        open();
        workspace().setLocation(location);
        drainEvents();
        QCOMPARE(m_content->screen(), screen);
        QCOMPARE(m_content->currentScreen()->objectName(),
                 QStringLiteral("registered%1").arg(static_cast<int>(screen)));
        // An entry comes into the map when a builder first runs, so a size of one means that no
        // other registered screen was built, not even on the way. This must come before the next
        // line, whose operator[] would add a missing entry itself. For the trash row the map ends
        // as one entry, trash with 1.
        QCOMPARE(built.size(), std::size_t(1));
        QCOMPARE(built[screen], 1);
    }

    void aPieceWithThreePromptsShowsTheSidebar()
    {
        pieceWithThreePrompts();
        m_presence->setMode(MentorPresenceMode::listening);
        open();
        QCOMPARE(m_content->screen(), ContentScreen::workshop);
        PromptSidebar *sidebar = m_content->promptSidebar();
        QVERIFY(sidebar);
        QCOMPARE(sidebar->rowCount(), 3);
        picture(QStringLiteral("three-prompts"));
        closeUp(&m_content->rail(), QStringLiteral("rail-close-up"));
        auto *third = m_window->findChild<QAbstractButton *>(QStringLiteral("promptRow3"));
        QTest::mouseClick(third, Qt::LeftButton);
        QCOMPARE(workspace().activePrompt()->text(), QStringLiteral("Tell us about a problem you have solved."));
        drainEvents();
        // Compares pointers: a change of prompt must keep the sidebar's widget and not replace it
        // with a new one.
        QCOMPARE(m_content->promptSidebar(), sidebar);
    }

    // Every stop of the window's Tab cycle beside the prompt sidebar shows
    // where the keyboard is: the prompts' rows, to which the list scrolls,
    // and not the list.
    void everyStopBesideTheSidebarShowsTheFocus()
    {
        pieceWithThreePrompts();
        open();
        // Keyboard focus belongs to the active window, so the Tab walk needs this one to be
        // active, not merely exposed.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        const QList<TabStop> stops = walkTabCycle(m_window.get());
        const QStringList names = stopNames(stops);
        const QString joined = names.join(QStringLiteral(", "));
        // Without this, a walk that found no stops at all would leave the list of unseen stops
        // empty and pass.
        QVERIFY2(names.contains(QStringLiteral("promptRow3")), qPrintable(joined));
        const QStringList unseen = stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", ")) + QStringLiteral(" of ") + joined));
    }

    void theMaterialMapOpensForThePiece()
    {
        Project *piece = pieceWithThreePrompts();
        Project *given = nullptr;
        open({}, [&given](Project &project, QWidget *) { given = &project; });
        auto *button = m_window->findChild<QAbstractButton *>(QStringLiteral("materialMap"));
        QVERIFY(button->isVisible());
        picture(QStringLiteral("three-prompts-with-material-map"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(given, piece);
    }

    void aSecondPromptBringsTheSidebar()
    {
        Project *piece = m_fixture->project(QStringLiteral("One prompt"));
        m_fixture->prompt(piece, QStringLiteral("The first"));
        workspace().setActiveProject(piece);
        open();
        // One prompt shows no sidebar; the second brings it, with a row for both.
        QVERIFY(!m_content->promptSidebar());
        workspace().addPrompt(QStringLiteral("The second"));
        drainEvents();
        QVERIFY(m_content->promptSidebar());
        QCOMPARE(m_content->promptSidebar()->rowCount(), 2);
    }

    void addingAPromptFromTheSidebar()
    {
        pieceWithThreePrompts();
        open();
        QTest::mouseClick(m_window->findChild<QAbstractButton *>(QStringLiteral("addPrompt")), Qt::LeftButton);
        // Fetched after the click that opens it, and searched directly below, since the field and
        // the button are looked up under the popover.
        Popover *popover = m_content->promptSidebar()->addPrompt().popover();
        QVERIFY(popover && popover->isVisible());
        auto *field = popover->findChild<QPlainTextEdit *>(QStringLiteral("addPromptField"));
        auto *add = popover->findChild<QAbstractButton *>(QStringLiteral("addPromptConfirm"));
        QVERIFY(!add->isEnabled());
        QTest::keyClicks(field, QStringLiteral("Describe your community."));
        QVERIFY(add->isEnabled());
        picture(QStringLiteral("add-prompt"), popover);
        QTest::mouseClick(add, Qt::LeftButton);
        drainEvents();
        // The added prompt becomes the active one, and the three rows become four.
        QCOMPARE(workspace().activePrompt()->text(), QStringLiteral("Describe your community."));
        QCOMPARE(m_content->promptSidebar()->rowCount(), 4);
    }

    void toastsAppearAndLeave()
    {
        pieceWithThreePrompts();
        open();
        workspace().showExportToast(QStringLiteral("Conversation copied"));
        QVERIFY(m_content->exportToast()->isVisible());
        QCOMPARE(m_content->exportToast()->message(), QStringLiteral("Conversation copied"));
        const QRect toast = m_content->exportToast()->geometry();
        // One pixel is allowed because QRect rounds its centre down. A toast 200 wide at x = 620
        // in a content 1440 wide is exactly centred, yet its centre is (620 + 819) / 2 = 719
        // against 720.
        QVERIFY(qAbs(toast.center().x() - m_content->width() / 2) <= 1);
        picture(QStringLiteral("toast"));
        // The fixture's waits are moved on by hand, so the toast's whole duration passes without
        // the test sleeping.
        m_fixture->waits().advance(WorkspaceStore::toastDuration);
        QVERIFY(!m_content->exportToast()->isVisible());
    }

    void theStatusPopoverShowsWhatTheMentorHolds()
    {
        Project *piece = pieceWithThreePrompts();
        m_fixture->mentorMemory(*piece,
                                {QStringLiteral("The essay is for a small liberal-arts college."),
                                 QStringLiteral("The lake house is where you read as a child."),
                                 QStringLiteral("Your grandmother taught you to fish there."),
                                 QStringLiteral("You want the reader to feel the quiet."),
                                 QStringLiteral("250 words at most.")},
                                {ShellFixture::mentorTurn(QStringLiteral("What did the water sound like in the "
                                                                         "morning, before anyone else was up?"))},
                                QStringLiteral("stakes"));
        m_presence->setMode(MentorPresenceMode::thinking);
        m_presence->setCurrentRoom(MentorRoom::concept_);
        open();
        QTest::mouseClick(m_content->rail().presenceButton(), Qt::LeftButton);
        QVERIFY(m_presence->isStatusSheetPresented());
        Popover *popover = m_content->rail().statusPopover();
        QVERIFY(popover && popover->isVisible());
        // Five facts were stored and the label counts those left out, so one more means that four
        // are listed.
        auto *more = popover->findChild<QLabel *>(QStringLiteral("moreFacts"));
        QCOMPARE(more->text(), QStringLiteral("+ 1 more"));
        // The header joins the presence's mode with its room. The concept room reads Discovery
        // here, while the feather's tooltip calls the same stage Concept.
        QCOMPARE(popover->findChild<QLabel *>(QStringLiteral("mentorStatusHeader"))->text(),
                 QStringLiteral("Thinking · Discovery"));
        QCOMPARE(m_content->rail().presenceButton()->toolTip(), QStringLiteral("Scrivet — Thinking"));
        picture(QStringLiteral("status-popover"), popover);
        popover->hide();
        // The flag is cleared through the event loop after the popover hides, hence the retry.
        QTRY_VERIFY(!m_presence->isStatusSheetPresented());
    }

    void theRailFollowsTheLocation()
    {
        pieceWithThreePrompts();
        open();
        WorkspaceRail &rail = m_content->rail();
        QVERIFY(rail.destination(0)->isActive());
        QVERIFY(rail.voiceLabPulse()->isVisible());
        QTest::mouseClick(rail.destination(2), Qt::LeftButton);
        QCOMPARE(workspace().location(), WorkspaceLocation::library);
        QVERIFY(rail.destination(2)->isActive());
        QCOMPARE(rail.destination(0)->toolTip(), QStringLiteral("Back to Concept (Ctrl+1)"));
        // Zero is also the bloom's resting value. The bloom must first be seen above zero, or the
        // next line could pass before it had started.
        QTRY_VERIFY(rail.destination(2)->bloomOpacity() > 0);
        QTRY_COMPARE(rail.destination(2)->bloomOpacity(), 0.0);
        QTest::mouseClick(rail.destination(0), Qt::LeftButton);
        QCOMPARE(workspace().location(), WorkspaceLocation::workshop);
    }

    void theBreathingDotMarksTheVoiceLab_data()
    {
        QTest::addColumn<bool>("pieceOpen");
        QTest::newRow("no piece") << false;
        QTest::newRow("a piece open") << true;
    }
    void theBreathingDotMarksTheVoiceLab()
    {
        QFETCH(bool, pieceOpen);
        if (pieceOpen)
            pieceWithThreePrompts();
        open();
        // Lets the layout settle, as the check compares positions.
        drainEvents();
        QVERIFY(dotMarksTheVoiceLab(m_content->rail()));
    }

    void glyphsMoveOnlyWhenMotionIsAllowed()
    {
        RailGlyph still(RailGlyph::Kind::feather);
        // This state and the next feather's differ in the fourth flag alone: with it set the glyph
        // stays still. The glyph goes by its own flags here, since the second feather moves
        // although init() has reduced motion globally.
        still.setState({true, false, false, true});
        // Stillness gives no signal to wait for, so the glyph gets a fixed time in which it could
        // have moved.
        QTest::qWait(450);
        QCOMPARE(still.squiggleTrim(), 0.0);
        QCOMPARE(still.featherTurn(), 0.0);
        RailGlyph feather(RailGlyph::Kind::feather);
        feather.setState({true, false, false, false});
        QTRY_VERIFY(feather.squiggleTrim() > 0);
        QVERIFY(feather.featherTurn() != 0);
        RailGlyph library(RailGlyph::Kind::library);
        library.setState({true, false, false, false});
        QTRY_VERIFY(library.middleBookLift() > 0);
        library.setState({false, false, false, false});
        QTRY_COMPARE(library.middleBookLift(), 0.0);
        pieceWithThreePrompts();
        open();
        QVERIFY(m_content->rail().voiceLabPulse()->isVisible());
        // The dot, unlike the glyphs above, is checked against the global setting: with motion
        // reduced it stays in view but does not breathe.
        QVERIFY(!m_content->rail().voiceLabPulse()->isBreathing());
    }

    // A breath in and out repaints the dot a few dozen times, not at every
    // frame of its animation.
    void theBreathingDotWakesOnlyWhenItsLookMoves()
    {
        // Walking one breath from wake to wake: every wake shows a new look,
        // the look just before it is still the old one, and a breath shows
        // each look once on the way in and once on the way out.
        int looks = 0;
        for (int ms = 0; ms < VoiceLabPulse::breathMs; ++looks) {
            const int look = VoiceLabPulse::lookAt(ms);
            // The wait must be at least one millisecond. A wait of zero would leave next equal to
            // ms, and the check that the look has changed then ends the test instead of letting
            // the loop run for ever.
            const int next = ms + VoiceLabPulse::msUntilNextLook(ms);
            QCOMPARE(VoiceLabPulse::lookAt(next - 1), look);
            QVERIFY(VoiceLabPulse::lookAt(next) != look);
            ms = next;
        }
        // With three steps the looks would run 0, 1, 2, 3, 2, 1, 0, which is 2 × 3 + 1 = 7: the
        // top look comes once, the others twice. The last one may run on past the end of the
        // breath.
        QCOMPARE(looks, 2 * VoiceLabPulse::breathSteps + 1);
        QCOMPARE(VoiceLabPulse::lookAt(VoiceLabPulse::breathMs / 2), VoiceLabPulse::breathSteps);

        setReduceMotion(false);
        VoiceLabPulse pulse;
        pulse.show();
        // Breathing is checked on a dot that is really on screen, so the window must be exposed
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&pulse));
        QVERIFY(pulse.isBreathing());
        pulse.hide();
        setReduceMotion(true);
        QVERIFY(!pulse.isBreathing());
    }

    // A new look of the breathing dot repaints the dot alone: neither the
    // rail beneath it nor the Voice Lab's glyph paints there again, and the
    // dot still shows what lies beneath it.
    void aNewLookOfTheDotRepaintsTheDotAlone()
    {
        // Comes before open(), so that the dot is already allowed to breathe when the window shows
        // it.
        setReduceMotion(false);
        pieceWithThreePrompts();
        open();
        WorkspaceRail &rail = m_content->rail();
        VoiceLabPulse *pulse = rail.voiceLabPulse();
        QVERIFY(pulse->isBreathing());
        // The window's first paints are handled before the counters exist; otherwise they would
        // count against the rail and the glyph.
        drainEvents();
        RailPaintCounter dot(pulse, pulse->geometry());
        RailPaintCounter beneath(&rail, pulse->geometry());
        RailPaintCounter glyph(rail.destination(3), pulse->geometry());
        // The zeros below mean something only once the dot has been seen to repaint, so three
        // paints are awaited, for five seconds at most.
        QTRY_VERIFY_WITH_TIMEOUT(dot.count >= 3, 5000);
        QCOMPARE(beneath.count, 0);
        QCOMPARE(glyph.count, 0);
        // Taken after the counts are compared, so that any painting the picture causes does not
        // enter them.
        closeUp(&rail, QStringLiteral("rail-breathing-dot"));
        setReduceMotion(true);
    }

    void theNudgeAnswersForGood()
    {
        GenericFeedbackNudgeModel model(workspace());
        auto *host = new QWidget;
        host->resize(600, 160);
        auto *layout = new QVBoxLayout(host);
        layout->setContentsMargins(20, 14, 20, 14);
        auto *nudge = new GenericFeedbackNudge(model);
        layout->addWidget(nudge);
        // A bare widget would show the system's window colour behind the nudge. The palette takes
        // effect as a background only together with setAutoFillBackground.
        QPalette colors = host->palette();
        colors.setColor(QPalette::Window, Palette::paper());
        host->setPalette(colors);
        host->setAutoFillBackground(true);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        screenshot(host, QStringLiteral("shell-feedback-nudge"));
        QSignalSpy answered(nudge, &GenericFeedbackNudge::answered);
        QTest::mouseClick(nudge->findChild<QAbstractButton *>(QStringLiteral("nudgeNotNow")), Qt::LeftButton);
        QCOMPARE(answered.count(), 1);
        // Even when the caller's own condition is true, the model keeps the nudge away once it has
        // been answered.
        QVERIFY(!model.isShown(true));
        QCOMPARE(workspace().location(), WorkspaceLocation::workshop);
        // Deletes the nudge with its host while the model it refers to, a local of this function,
        // still exists.
        delete host;
    }

    void theWindowNeverLaysOutSmallerThanItsRow()
    {
        open();
        // Asks for less than the content's minimum in both directions. The content must keep at
        // least 1080 × 720 whatever the window makes of the request.
        m_window->resize(800, 500);
        drainEvents();
        QVERIFY(m_content->width() >= 1080);
        QVERIFY(m_content->height() >= 720);
    }
};

// Makes a full QApplication, which widgets need. The moc include after it is required because the
// class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
