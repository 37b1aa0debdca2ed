/*
 * Drives a real MainWindow with simulated keys and clicks and checks where the keyboard focus and
 * the mentor's status card end up. For each data row init() makes a new fixture and rail ceremony;
 * the test then chooses rooms, project and location and calls open(), which builds the ContentView
 * over them. That order matters, so that the window opens on the screen under test. Later moves
 * come through the rail, the keyboard or the workspace store, and are judged by
 * QApplication::focusWidget() and the store's location. cleanup() takes the window down first, and
 * no row inherits another's rooms or project.
 */
#include "Screenshot.h"
#include "ShellFixture.h"
#include "TabCycle.h"
#include "app/MainWindow.h"
#include "design/ClearLayout.h"
#include "design/Popover.h"
#include "design/ScrivetFonts.h"
#include "design/core/Motion.h"
#include "shell/ContentView.h"
#include "shell/DeskHeading.h"
#include "shell/EmptyDeskView.h"
#include "shell/MentorPresenceButton.h"
#include "shell/RailDestination.h"
#include "shell/WorkspaceRail.h"
#include "shell/core/RailCeremonyController.h"
#include "shell/parts/ScreenRegistry.h"
#include "voicelab/VoiceLabScreens.h"
#include "workspace/MentorPresenceController.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace scrivet;
using namespace scrivet::test;

// The main window as a writer uses it: where typing lands after each way of
// reaching the desk, what Tab and clicks leave focused, and where the
// mentor's status card opens.
class TestWindowUse : public QObject {
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_fixture;
    std::unique_ptr<RailCeremonyController> m_ceremony;
    ScreenRegistry m_screens;
    std::unique_ptr<MainWindow> m_window;
    // Owned by m_window as its central widget, so it is valid from open() until cleanup() and must
    // not be deleted here.
    ContentView *m_content = nullptr;

    WorkspaceStore &workspace() { return m_fixture->workspace(); }

    // The window has to be active before a test goes on, since QApplication::focusWidget() is null
    // while no window of the application has the keyboard. The QVERIFY here returns from open()
    // alone: a caller that has to stop after a failure must look at QTest::currentTestFailed().
    void open()
    {
        m_window = std::make_unique<MainWindow>();
        m_content = new ContentView(m_fixture->screenContext(), *m_ceremony, m_screens, {});
        m_window->setCentralWidget(m_content);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Searches on each call, as the desk may not exist yet when a test starts elsewhere. It is
    // null then, which lets QTRY_VERIFY wait for it.
    QLineEdit *deskField() const
    {
        auto *desk = m_content->findChild<EmptyDeskView *>();
        return desk ? desk->field() : nullptr;
    }

    // Keys as the window system delivers them: to whatever has the focus.
    void type(const QString &text)
    {
        // Sent to the QWindow and not to a widget, so that Qt picks the receiver by focus and a
        // stray key shows up as a failure. toLatin1() turns a character outside Latin-1 into 0, so
        // keep the text within it.
        for (const QChar c : text)
            QTest::keyClick(m_window->windowHandle(), c.toLatin1());
    }

    // The window at its smallest, or at the width of a small screen.
    static void addWindowSizes()
    {
        QTest::addColumn<QSize>("size");
        // QSize() is -1 by -1, so isEmpty() is true for it, which openTheOnboarding() takes as the
        // request for the smallest size.
        QTest::newRow("the smallest window") << QSize();
        QTest::newRow("1280 × 720") << QSize(1280, 720);
    }

    // The window showing the Voice Lab's onboarding at `size` (its smallest
    // when empty), active.
    void openTheOnboarding(QSize size)
    {
        registerVoiceLabScreens(m_screens);
        workspace().setLocation(WorkspaceLocation::voiceLabOnboarding);
        open();
        // Measured after open(), when the content is in place. The larger value wins on each axis:
        // a hint of 900 × 600 with a minimum of 800 × 640 gives 900 × 640.
        if (size.isEmpty())
            size = m_window->minimumSizeHint().expandedTo(m_window->minimumSize());
        m_window->resize(size);
        // The window system may apply a resize late, so the size is waited for. A window that
        // cannot take it fails here, not in a later check of positions.
        QTRY_COMPARE(m_window->size(), size);
        QVERIFY(m_content->findChild<QWidget *>(QStringLiteral("voiceLabEntry")));
        drainEvents();
    }

private Q_SLOTS:
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }

    // Qt Test runs this before every data row, not once per test function. The ceremony is built
    // on the fixture's preferences, so the fixture comes first.
    void init()
    {
        setReduceMotion(true);
        m_fixture = std::make_unique<ShellFixture>();
        m_ceremony = std::make_unique<RailCeremonyController>(m_fixture->preferences(), ShellFixture::at(1));
    }

    void cleanup()
    {
        // The content view was built on the screen context, the ceremony and the registry, so the
        // window goes while they still exist. The ceremony likewise goes before the fixture whose
        // preferences it was given.
        m_window.reset();
        // The registry is a plain member that outlives a row: without this, a room set by one test
        // would turn up in the next.
        m_screens = ScreenRegistry();
        m_ceremony.reset();
        m_fixture.reset();
    }

    void typingLandsInTheDeskFieldHoweverTheDeskAppears_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("at launch") << QStringLiteral("launch");
        QTest::newRow("the new-draft command") << QStringLiteral("command");
        QTest::newRow("a click on the rail") << QStringLiteral("click");
        QTest::newRow("Tab to the rail, then space") << QStringLiteral("tab");
    }
    // In the launch row the desk is the first screen, so its field must get the keyboard as the
    // window opens. The other rows open on the library, and there the focus has to move while the
    // window is already active.
    void typingLandsInTheDeskFieldHoweverTheDeskAppears()
    {
        QFETCH(QString, way);
        Project *piece = m_fixture->project(QStringLiteral("Letters"));
        workspace().setActiveProject(piece);
        if (way == QStringLiteral("launch"))
            workspace().openNewDraftDesk();
        else
            workspace().setLocation(WorkspaceLocation::library);
        open();
        // Index 1 is the new draft and index 2 the library, as the locations checked after the
        // presses show.
        RailDestination *newDraft = m_content->rail().destination(1);
        if (way == QStringLiteral("command")) {
            workspace().openNewDraftDesk();
        } else if (way == QStringLiteral("click")) {
            QTest::mouseClick(newDraft, Qt::LeftButton);
            // Had the click left the keyboard on the destination, the first space typed below
            // would press it again.
            QVERIFY(!newDraft->hasFocus());
        } else if (way == QStringLiteral("tab")) {
            newDraft->setFocus(Qt::TabFocusReason);
            QVERIFY(newDraft->hasFocus());
            type(QStringLiteral(" "));
        }
        QCOMPARE(workspace().location(), WorkspaceLocation::newDraft);
        QTRY_VERIFY(deskField());
        QTRY_COMPARE(QApplication::focusWidget(), deskField());
        // A space no longer presses a rail button and leaves the desk.
        type(QStringLiteral("a letter to my sister"));
        // All 21 characters must arrive, four spaces among them: a key lost to another widget
        // leaves the text short even if the location holds.
        QCOMPARE(deskField()->text(), QStringLiteral("a letter to my sister"));
        QCOMPARE(workspace().location(), WorkspaceLocation::newDraft);
    }

    // The desk's and the nothing-underway screen's titles are headings.
    void pageTitlesAreHeadings_data()
    {
        QTest::addColumn<bool>("desk");
        QTest::addColumn<QString>("name");
        QTest::newRow("the desk") << true << QStringLiteral("A room for writing.");
        QTest::newRow("nothing underway") << false << QString();
    }
    // No project is made active, so the workshop has only its nothing-underway screen to show.
    void pageTitlesAreHeadings()
    {
        QFETCH(bool, desk);
        QFETCH(QString, name);
        if (desk)
            workspace().openNewDraftDesk();
        else
            workspace().setLocation(WorkspaceLocation::workshop);
        open();
        auto *heading = m_content->findChild<DeskHeading *>();
        QVERIFY(heading);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(heading);
        QCOMPARE(a->role(), QAccessible::Heading);
        // The desk row pins the wording. The other row has an empty name and takes the expected
        // text from the heading itself: a title of "Quiet" must be announced as "Quiet." with the
        // full stop.
        QCOMPARE(a->text(QAccessible::Name), name.isEmpty() ? heading->title() + QLatin1Char('.') : name);
    }

    // A click moves to the destination without keeping the keyboard there;
    // Tab still reaches every destination.
    void railDestinationsTakeFocusFromTabOnly()
    {
        workspace().setLocation(WorkspaceLocation::library);
        open();
        for (int i = 0; i < 4; ++i) {
            RailDestination *destination = m_content->rail().destination(i);
            // TabFocus lacks the click bit of Qt's focus policies, which is why the mouse clicks
            // below must not bring the keyboard here.
            QCOMPARE(destination->focusPolicy(), Qt::TabFocus);
        }
        QTest::mouseClick(m_content->rail().destination(2), Qt::LeftButton);
        QVERIFY(!m_content->rail().destination(2)->hasFocus());
        // Leaving the desk, whose field had the keyboard, gives it to no
        // destination either.
        QTest::mouseClick(m_content->rail().destination(1), Qt::LeftButton);
        // The field must really have the keyboard before the next click, or leaving a focused
        // field would go untested.
        QTRY_COMPARE(QApplication::focusWidget(), deskField());
        QTest::mouseClick(m_content->rail().destination(2), Qt::LeftButton);
        QCOMPARE(workspace().location(), WorkspaceLocation::library);
        for (int i = 0; i < 4; ++i)
            QVERIFY(!m_content->rail().destination(i)->hasFocus());
    }

    // The current page's destination, reached by Tab, shows the keyboard
    // there as the others do.
    void theCurrentDestinationShowsTheFocus()
    {
        workspace().setLocation(WorkspaceLocation::library);
        open();
        RailDestination *library = m_content->rail().destination(2);
        // Guards the case under test: were the library not current, the check below would be about
        // an ordinary destination.
        QVERIFY(library->isActive());
        library->setFocus(Qt::TabFocusReason);
        QVERIFY(showsItsFocus(library));
    }

    // Whichever way the writer leaves a room whose field had the keyboard,
    // the keyboard lands in the screen shown, never on a rail destination
    // that a stray space would press.
    void leavingARoomGivesTheKeyboardToTheNextScreen_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("a click on the rail") << QStringLiteral("click");
        QTest::newRow("Tab to the rail, then space") << QStringLiteral("tab");
        QTest::newRow("the store moves") << QStringLiteral("store");
    }
    // In the click and store rows the field still has the keyboard when its room goes, so the
    // focus must be rescued from a vanishing widget. In the tab row it sits on the rail and must
    // be brought back into the screen.
    void leavingARoomGivesTheKeyboardToTheNextScreen()
    {
        QFETCH(QString, way);
        // The phase given here must match that of the project made below, as the workshop shows
        // the room for the active project's phase.
        m_screens.setRoom(Phase::composition, [](const ScreenContext &, Project &) {
            auto *room = new ScreenWidget;
            room->setObjectName(QStringLiteral("typingRoom"));
            auto *field = new QLineEdit(room);
            field->setObjectName(QStringLiteral("typingRoomField"));
            return room;
        });
        Project *piece = m_fixture->project(QStringLiteral("Letters"), 0, Phase::composition);
        workspace().setActiveProject(piece);
        workspace().setLocation(WorkspaceLocation::workshop);
        open();
        auto *field = m_content->findChild<QLineEdit *>(QStringLiteral("typingRoomField"));
        QVERIFY(field);
        field->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), field);
        RailDestination *library = m_content->rail().destination(2);
        if (way == QStringLiteral("click")) {
            QTest::mouseClick(library, Qt::LeftButton);
        } else if (way == QStringLiteral("tab")) {
            library->setFocus(Qt::TabFocusReason);
            type(QStringLiteral(" "));
        } else {
            workspace().setLocation(WorkspaceLocation::library);
        }
        QCOMPARE(workspace().location(), WorkspaceLocation::library);
        // Waits until the old field is gone, since deleting a focused widget moves the focus once
        // more: an earlier look could see a state that does not last.
        QTRY_VERIFY(m_content->currentScreen() &&
                    !m_content->findChild<QLineEdit *>(QStringLiteral("typingRoomField")));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY2(focus == m_content->currentScreen() || m_content->currentScreen()->isAncestorOf(focus),
                 qPrintable(focus->objectName()));
        for (int i = 0; i < 4; ++i)
            QVERIFY(!m_content->rail().destination(i)->hasFocus());
        // On another rail destination this space would move the location away from the library.
        type(QStringLiteral(" "));
        QCOMPARE(workspace().location(), WorkspaceLocation::library);
    }

    // A room that hides, disables or rebuilds the control that has the
    // keyboard keeps the keyboard: Qt would hand it on along the window, past
    // the room's end, to a rail destination, where a space leaves the room.
    void aControlGoingKeepsTheKeyboardInTheRoom_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("hidden") << QStringLiteral("hide");
        QTest::newRow("disabled") << QStringLiteral("disable");
        QTest::newRow("its row rebuilt") << QStringLiteral("rebuild");
    }
    // The button is the room's only control that takes the keyboard, which is the hard case: when
    // it goes, no neighbour inside the room can be handed the focus.
    void aControlGoingKeepsTheKeyboardInTheRoom()
    {
        QFETCH(QString, change);
        m_screens.setRoom(Phase::composition, [](const ScreenContext &, Project &) {
            auto *room = new ScreenWidget;
            room->setObjectName(QStringLiteral("buttonRoom"));
            auto *column = new QVBoxLayout(room);
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("buttonRow"));
            auto *line = new QHBoxLayout(row);
            auto *button = new QPushButton(QStringLiteral("Show the rubric"));
            button->setObjectName(QStringLiteral("roomButton"));
            line->addWidget(button);
            column->addWidget(row);
            column->addStretch(1);
            return room;
        });
        Project *piece = m_fixture->project(QStringLiteral("Letters"), 0, Phase::composition);
        workspace().setActiveProject(piece);
        workspace().setLocation(WorkspaceLocation::workshop);
        open();
        auto *room = m_content->findChild<ScreenWidget *>(QStringLiteral("buttonRoom"));
        auto *row = m_content->findChild<QWidget *>(QStringLiteral("buttonRow"));
        auto *button = m_content->findChild<QPushButton *>(QStringLiteral("roomButton"));
        QVERIFY(room && row && button);
        button->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), button);
        if (change == u"hide") {
            button->hide();
        } else if (change == u"disable") {
            button->setEnabled(false);
        } else {
            // The row is emptied first and refilled after, so the replacement does not exist yet
            // at the moment the focused button goes.
            clearLayout(row->layout());
            row->layout()->addWidget(new QPushButton(QStringLiteral("Show the findings")));
        }
        // Read without waiting: the keyboard must be in the room as soon as the change returns, so
        // a handover left to the event loop would fail here.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        // With the button hidden or disabled nothing else in the room takes the keyboard, so the
        // room itself may be what holds it.
        QVERIFY2(room->isAncestorOf(focus) || focus == room, qPrintable(focus->objectName()));
        for (int i = 0; i < 4; ++i)
            QVERIFY(!m_content->rail().destination(i)->hasFocus());
        type(QStringLiteral(" "));
        QCOMPARE(workspace().location(), WorkspaceLocation::workshop);
    }

    // Both ways out of the onboarding are wholly in view, not below the
    // window's edge.
    void theOnboardingsWayOutIsInView_data() { addWindowSizes(); }
    void theOnboardingsWayOutIsInView()
    {
        QFETCH(QSize, size);
        openTheOnboarding(size);
        // A failed check in the helper returns only from the helper; without this the test would
        // go on against a window that is not set up.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(windowScreenshot(m_window.get(), m_window->size(),
                                 size.isEmpty() ? QStringLiteral("shell-onboarding-smallest")
                                                : QStringLiteral("shell-onboarding-1280x720")));
        for (const QString &name : {QStringLiteral("skipOnboarding"), QStringLiteral("dismissOnboarding")}) {
            auto *button = m_content->findChild<QWidget *>(name);
            QVERIFY2(button && button->isVisible(), qPrintable(name));
            // The button's rectangle in window coordinates. In a window 720 high, a button 32 high
            // at y 700 ends at 731, past the last row, 719, and fails.
            const QRect inWindow(button->mapTo(m_window.get(), QPoint(0, 0)), button->size());
            QVERIFY2(m_window->rect().contains(inWindow), qPrintable(name));
            // Lying within the window is not enough, as a scroll area or another parent may clip
            // the button. Its visible region is then smaller than its own rectangle.
            QVERIFY2(button->visibleRegion() == QRegion(button->rect()), qPrintable(name));
        }
    }

    // Every stop of the window's Tab cycle over the onboarding shows where
    // the keyboard is.
    void everyStopOfTheOnboardingShowsTheFocus_data() { addWindowSizes(); }
    void everyStopOfTheOnboardingShowsTheFocus()
    {
        QFETCH(QSize, size);
        openTheOnboarding(size);
        if (QTest::currentTestFailed())
            return;
        const QList<TabStop> stops = walkTabCycle(m_window.get());
        // Without this, a walk that came back empty or never reached the onboarding would pass,
        // having no stop to complain of.
        QVERIFY(std::any_of(stops.cbegin(), stops.cend(),
                            [](const TabStop &stop) { return stop.name == u"dismissOnboarding"; }));
        const QStringList unseen = stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", "))));
    }

    // Beside the rail, level with the presence button, and wholly inside the
    // window, even with the window at the screen's left edge.
    void theStatusCardOpensBesideTheRailInsideTheWindow_data()
    {
        QTest::addColumn<QPoint>("windowAt");
        QTest::newRow("at the screen's corner") << QPoint(0, 0);
        QTest::newRow("inset") << QPoint(60, 40);
    }
    void theStatusCardOpensBesideTheRailInsideTheWindow()
    {
        QFETCH(QPoint, windowAt);
        Project *piece = m_fixture->project(QStringLiteral("Letters"));
        m_fixture->mentorMemory(*piece, {QStringLiteral("The letter is for your sister.")},
                                {ShellFixture::mentorTurn(QStringLiteral("What do you want her to feel?"))});
        workspace().setActiveProject(piece);
        open();
        m_window->move(windowAt);
        // The card is placed by where the window is on the screen, so the move must have taken
        // effect before the click.
        QTRY_COMPARE(m_window->pos(), windowAt);
        WorkspaceRail &rail = m_content->rail();
        QTest::mouseClick(rail.presenceButton(), Qt::LeftButton);
        Popover *card = rail.statusPopover();
        QVERIFY(card && card->isVisible());
        QCOMPARE(card->arrowEdge(), Popover::ArrowEdge::leading);
        const QRect window(m_window->mapToGlobal(QPoint(0, 0)), m_window->size());
        QVERIFY2(window.contains(card->geometry()), "the card stays inside the window");
        const int railRight = rail.mapToGlobal(QPoint(rail.width(), 0)).x();
        // An overlap of up to 8 pixels is allowed: with the rail ending at x 72, a card at 64
        // passes and one at 63 fails.
        QVERIFY(card->geometry().left() >= railRight - 8);
        const QRect button(rail.presenceButton()->mapToGlobal(QPoint(0, 0)), rail.presenceButton()->size());
        // Level means that the card's height spans the button's centre, not that their edges line
        // up: for a button 40 high at y 600 the card must cover y 619.
        QVERIFY(card->geometry().top() <= button.center().y());
        QVERIFY(card->geometry().bottom() >= button.center().y());
        // No compositor runs here: the card is opaque, shaped by a mask.
        QVERIFY(!card->isTranslucent());
        QVERIFY(!card->testAttribute(Qt::WA_TranslucentBackground));
        // An empty mask means no mask at all, and an empty region contains no point, so the corner
        // check below would pass on an unshaped card without this one.
        QVERIFY(!card->mask().isEmpty());
        QVERIFY(!card->mask().contains(QPoint(0, 0)));
    }
};

QTEST_MAIN(TestWindowUse)
#include "tst_window_use.moc"
