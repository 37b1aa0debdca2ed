/*
 * Tests the library's main screen, with the archive and trash screens it leads to, by building
 * real widgets over a test fixture and driving them with clicks, keys, wheel turns and emitted row
 * signals. A test typically fills a fixture, builds a view on its context, shows it, and checks
 * labels, rows, focus or the workspace's location. Time is run by hand: the fixture's clock gives
 * the dates and ages, and its waits are advanced to let delays run out. Events have to be drained
 * before reading widgets that are updated later. The fixture is declared before the view, so the
 * view is destroyed first. The reduce-motion setting is shared by the whole process, so a test
 * that changes it has to put it back.
 */
#include "../core/LibraryRecords.h"
#include "ScreenFixture.h"
#include "Screenshot.h"
#include "TabCycle.h"
#include "design/ScrivetFonts.h"
#include "design/core/Motion.h"
#include "library/screens/LibraryAtriumView.h"
#include "library/screens/LibraryPieces.h"
#include "library/screens/LibraryScreens.h"
#include "library/screens/ShelfParts.h"
#include "library/screens/ShelfViews.h"
#include "model/discovery/DiscoveryHarvestRecord.h"
#include "shell/parts/ScreenRegistry.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace scrivet;
using namespace scrivet::test;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A screen fixture with the library's record helpers.
using AtriumFixture = LibraryRecordsOf<ScreenFixture>;

// Searches the whole tree below root and returns null when nothing has that name, which is what
// the presence checks in fullLibrary test for. When several buttons share a name, as the tag chips
// do, it returns just one of them.
QAbstractButton *button(QWidget *root, const QString &name)
{
    return root->findChild<QAbstractButton *>(name);
}

// Shows a screen at the writer's usual size as the active window, settled,
// so it holds the keyboard as the app's window does.
bool showActive(QWidget &view)
{
    view.resize(1440, 900);
    view.show();
    view.activateWindow();
    // Focus checks need an active window: in an inactive one, setFocus only records which widget
    // would get the keyboard, and QApplication::focusWidget() does not report it. False means the
    // window was not activated in time, so callers wrap this in QVERIFY to stop there.
    if (!QTest::qWaitForWindowActive(&view))
        return false;
    drainEvents();
    return true;
}

// A wheel turn over a widget, in eighths of a degree; says whether the
// widget took it.
bool turnWheel(QWidget *widget, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    // The pixel delta stays null, so a widget can only work from the angle. The angle is in
    // eighths of a degree, so the 120 used by the callers is 15 degrees, one notch of a common
    // wheel. A negative value turns towards the end of the content.
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// Asks the widget for its context menu as a right click would; the menu it
// shows, if any.
QMenu *contextMenuOf(QWidget *widget)
{
    const QPoint at(widget->width() / 2, widget->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    // This is read only after sendEvent returns, so the widget has to show its menu without
    // blocking. An earlier menu may still be a child of the widget, and the last in child order is
    // the newest among siblings.
    const QList<QMenu *> menus = widget->findChildren<QMenu *>(QStringLiteral("pieceMenu"));
    return menus.isEmpty() ? nullptr : menus.last();
}

// The menu's items, a divider as "|", destructive ones marked with "!".
QStringList menuItems(const QMenu *menu)
{
    // Gives one string a test can compare with the whole menu at once, order included: a plain
    // item, a divider and a destructive item read as "Open", "|" and "Move to Trash!".
    QStringList items;
    for (const QAction *action : menu->actions())
        items << (action->isSeparator()
                      ? u"|"_s
                      : action->text() + (action->property("destructive").toBool() ? u"!"_s : QString()));
    return items;
}

// Matches the item's exact text, without the "!" that menuItems adds. QFAIL returns from this
// function only, so after a missing item the test is marked failed but the caller carries on with
// its next line.
void chooseItem(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text) {
            action->trigger();
            // Triggering an action from code does not close the menu it sits in, as a user's click
            // would, so it is closed here.
            menu->close();
            return;
        }
    }
    QFAIL(qPrintable(u"no menu item "_s + text));
}

} // namespace

// Qt Test finds the tests through the private slots and runs them in the order declared. A slot
// ending in _data is not a test itself: it supplies the rows for the slot of the same name, which
// then runs once per row.
class TestLibraryAtrium : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, so the fonts are in place before any view measures or draws its
    // text.
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }
    void registered();
    void emptyLibrary();
    void newRunsTheMenuAction();
    void fullLibrary_data();
    void fullLibrary();
    void searchAndNoMatch();
    void theSearchPassesOnTheKeyboardItHolds();
    void keyboardFocusShowsOnTheTopBarButtons_data();
    void keyboardFocusShowsOnTheTopBarButtons();
    void everyStopShowsTheFocus_data();
    void everyStopShowsTheFocus();
    void hoverPreviewsAPiece();
    void rowsAreMadeAsTheyScrollIn();
    void theRowHighlightFadesWithMotion();
    void heroTagsScrollSideways();
    void aPieceGoesToTheArchiveAndTheTrashAndComesBack();
    void theEmptyLibraryOffersTheShelvesThatHoldSomething_data();
    void theEmptyLibraryOffersTheShelvesThatHoldSomething();
    void theCardsMenuActsOnThePieceItOpenedOn_data();
    void theCardsMenuActsOnThePieceItOpenedOn();
    void agesShareOneMomentAndMoveOnWhenTheWriterComesBack();
};

namespace {

// A library of five pieces over three buckets, with tags, a final piece, a
// draft excerpt, a trashed piece and an archived one.
void fillLibrary(AtriumFixture &r)
{
    // A fixed Wednesday, in UTC, so that the week and month headings come out the same on whatever
    // day and machine the tests run.
    const QDateTime now(QDate(2024, 5, 15), QTime(12, 0), QTimeZone::utc());
    // Makes a piece whose age comes from the given time and not from the clock: updatedAt is
    // written by hand, after the other fields set here. The clock is left at now, the moment the
    // ages and headings are measured from.
    const auto piece = [&r, now](const QString &title, const QDateTime &at, const QString &type) {
        Project *p = r.project(title);
        r.clock().set(now);
        p->writingTypeRaw.set(type);
        p->updatedAt.set(at);
        return p;
    };
    Project *essay =
        piece(QStringLiteral("What the river kept"), now.addSecs(-3 * 3600), QStringLiteral("personalEssay"));
    r.version(essay, 3,
              QStringLiteral("The river kept everything we gave it: the boots, the letters, the summer my brother "
                             "learned to swim. I went back in March to see what it would return.\n\nSecond."));
    // Three findings, one of them addressed, on the essay's newest version; fullLibrary expects
    // these two numbers in the card's status line.
    r.critique(r.version(essay, 4, QStringLiteral("The river kept everything.")), 3, 1);
    Project *letter =
        piece(QStringLiteral("Cover letter for the museum"), now.addDays(-2), QStringLiteral("coverLetter"));
    r.version(letter, 2, QStringLiteral("I am writing to apply for the archivist post."))
        ->finalizedAt.set(now.addDays(-2));
    // The remaining pieces vary in what they hold: this one has no title but a turn by the writer,
    // the poem has only its seed text, and the speech has a title and nothing written.
    Project *story = piece(QString(), now.addDays(-8), QStringLiteral("shortStory"));
    r.turn(story, InterviewSpeaker::writer);
    Project *poem = piece(QStringLiteral("Salt"), now.addDays(-40), QStringLiteral("poem"));
    poem->seedText.set(QStringLiteral("a poem about salt"));
    piece(QStringLiteral("Speech for Ana's wedding"), now.addDays(-75), QStringLiteral("speech"));
    Tag *family = r.tag(QStringLiteral("family"));
    Tag *work = r.tag(QStringLiteral("work"));
    Tag *water = r.tag(QStringLiteral("water"));
    // Each tag is put on just one piece, so choosing any single chip must leave exactly one row.
    essay->tags.insert(family);
    essay->tags.insert(water);
    letter->tags.insert(work);
    // This piece and the next are a day old, so if either were listed it would fall between the
    // essay and the letter, breaking the count of five and the tests that take the letter as the
    // row at index 1.
    piece(QStringLiteral("Gone"), now.addDays(-1), QStringLiteral("note"))->deletedAt.set(now);
    piece(QStringLiteral("Shelved"), now.addDays(-1), QStringLiteral("note"))->archivedAt.set(now);
}

} // namespace

void TestLibraryAtrium::registered()
{
    ScreenRegistry registry;
    registerLibraryScreens(registry);
    QVERIFY(registry.hasScreen(ContentScreen::library));
    QVERIFY(registry.hasScreen(ContentScreen::archive));
    QVERIFY(registry.hasScreen(ContentScreen::trash));
    QVERIFY(registry.hasScreen(ContentScreen::versions));
}

void TestLibraryAtrium::emptyLibrary()
{
    // A fresh fixture and view are made for each size, because the click at the end of the round
    // moves the workspace to another location.
    for (const QSize size : {QSize(1440, 900), QSize(1080, 720)}) {
        AtriumFixture fixture;
        // A library whose only piece is archived counts as empty, and this also gives the archive
        // link a reason to appear.
        fixture.project(QStringLiteral("Archived"))->archivedAt.set(fixture.clock().now());
        LibraryAtriumView view(fixture.screenContext());
        view.resize(size);
        view.show();
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("emptyLibrary"))->isVisible());
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("heroCard"))->isVisible());
        // The archived piece is still reached from here; the empty Trash is not offered.
        auto *shelves = view.findChild<QWidget *>(QStringLiteral("emptyLibraryShelves"));
        QVERIFY(shelves);
        QVERIFY(shelves->findChild<QAbstractButton *>(QStringLiteral("libraryArchiveLink"))->isVisible());
        // The trash link must not exist at all here, not merely be hidden, because this looks for
        // the widget and not for its visibility.
        QVERIFY(!shelves->findChild<QAbstractButton *>(QStringLiteral("libraryTrashLink")));
        QVERIFY(windowScreenshot(&view, size, QStringLiteral("library-empty-%1").arg(size.width())));
        // Without a window menu the button opens the desk itself.
        button(&view, QStringLiteral("beginPieceButton"))->click();
        QCOMPARE(fixture.workspace().location(), WorkspaceLocation::newDraft);
    }
}

void TestLibraryAtrium::newRunsTheMenuAction()
{
    AtriumFixture fixture;
    fixture.project(QStringLiteral("A"));
    QMainWindow window;
    // The view is handed nothing about this action, so the button's click has to reach it through
    // the window the view sits in. The window owns both the action and the view.
    auto *action = new QAction(QStringLiteral("Start a new writing room"), &window);
    action->setObjectName(QStringLiteral("startNewWritingRoom"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    window.addAction(action);
    QSignalSpy triggered(action, &QAction::triggered);
    auto *view = new LibraryAtriumView(fixture.screenContext());
    window.setCentralWidget(view);
    window.show();
    // No shortcut of the screen's own competes with the menu's.
    for (QAction *own : view->findChildren<QAction *>())
        QVERIFY(own->shortcut().isEmpty());
    button(view, QStringLiteral("libraryNewButton"))->click();
    QCOMPARE(triggered.count(), 1);
    // Only the spy listens to the action, so triggering it opens nothing. A location of workshop
    // and not newDraft therefore shows that the button did not open the desk as well, as it does
    // when there is no such action.
    QCOMPARE(fixture.workspace().location(), WorkspaceLocation::workshop);
}

void TestLibraryAtrium::fullLibrary_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1440") << QSize(1440, 900);
    QTest::newRow("1080") << QSize(1080, 720);
}

void TestLibraryAtrium::fullLibrary()
{
    QFETCH(QSize, size);
    AtriumFixture fixture;
    fillLibrary(fixture);
    LibraryAtriumView view(fixture.screenContext());
    view.resize(size);
    view.show();
    // Lets the first paint happen. Excerpts are loaded by drawing, so the check of the first row's
    // excerpt further down would fail without it.
    drainEvents();
    QStringList headings;
    for (const QLabel *heading : view.findChildren<QLabel *>(QStringLiteral("bucketHeading")))
        headings.append(heading->text());
    // Counted back from 15 May 2024: three hours and two days ago (13 May) fall in this week,
    // eight days ago (7 May) in last week, 40 days ago is 5 April and 75 days ago is 1 March. The
    // two newest pieces share a heading, so five rows stand under four.
    QCOMPARE(headings, (QStringList{"THIS WEEK", "LAST WEEK", "APRIL 2024", "MARCH 2024"}));
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("heroTitle"))->text(), QStringLiteral("What the river kept"));
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("heroEyebrow"))->text(),
             QStringLiteral("PICKING UP WHERE YOU LEFT OFF"));
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("heroStatus"))->text(),
             QStringLiteral("After critique: addressed 1 of 3 findings."));
    // The deleted and the archived piece are left out of the five. The one final piece is the
    // letter, whose version has a finalizedAt, and it is also the only one that carries a
    // FinalBadge.
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("footerSummary"))->text(),
             QStringLiteral("5 pieces \u00B7 2 in progress \u00B7 1 final"));
    QVERIFY(button(&view, QStringLiteral("libraryTrashLink")));
    QVERIFY(button(&view, QStringLiteral("libraryArchiveLink")));
    QCOMPARE(view.findChildren<QAbstractButton *>(QStringLiteral("tagChip")).size(), 3);
    QCOMPARE(view.findChildren<FinalBadge *>().size(), 1);
    // Rows in view load their excerpt once drawn.
    const QList<AtriumPieceRow *> rows = view.findChildren<AtriumPieceRow *>();
    QCOMPARE(rows.size(), 5);
    QVERIFY(rows.first()->hasLoadedExcerpt());
    QVERIFY(rows.first()->excerptText().startsWith(QStringLiteral("The river kept everything")));
    QVERIFY(windowScreenshot(&view, size, QStringLiteral("library-full-%1").arg(size.width())));

    // A tag chip filters; the chosen one again clears it.
    button(&view, QStringLiteral("tagChip"))->click();
    drainEvents();
    // It does not matter which of the three chips was found, since each tag belongs to one piece.
    QCOMPARE(view.findChildren<AtriumPieceRow *>().size(), 1);
    QVERIFY(windowScreenshot(&view, size, QStringLiteral("library-tag-%1").arg(size.width())));
}

void TestLibraryAtrium::searchAndNoMatch()
{
    AtriumFixture fixture;
    fillLibrary(fixture);
    LibraryAtriumView view(fixture.screenContext());
    QVERIFY(showActive(view));
    QAbstractButton *chip = button(&view, QStringLiteral("tagChip"));
    // Puts the keyboard somewhere known first. click() presses a button from code without moving
    // the focus, so the chip still holds it when the field opens.
    // theSearchPassesOnTheKeyboardItHolds covers the other case, where the button itself has the
    // focus.
    chip->setFocus();
    button(&view, QStringLiteral("librarySearchButton"))->click();
    auto *field = view.findChild<QLineEdit *>(QStringLiteral("librarySearchField"));
    QVERIFY(field->isVisible());
    drainEvents();
    // The open field: a capsule 6 pt above and below a 200 pt field that
    // holds the placeholder.
    QWidget *capsule = view.findChild<QWidget *>(QStringLiteral("librarySearchCapsule"));
    QCOMPARE(field->width(), 200);
    // 6 above and 6 below make the 12.
    QCOMPARE(capsule->height(), field->height() + 12);
    QCOMPARE(field->placeholderText(), QStringLiteral("Search the Library"));
    QCOMPARE(capsule->toolTip(), QStringLiteral("Press the X to close search"));
    closeUp(capsule, QStringLiteral("library-search-open"));
    // The open field leaves the keyboard where it was; a click into it
    // gives it the caret, and the writer types there.
    QVERIFY(!field->hasFocus());
    QCOMPARE(QApplication::focusWidget(), chip);
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("lighthouse"));
    // The text is typed but the list has not changed yet: the search waits for a pause in typing,
    // and that pause passes only when the fixture's waits are advanced. After 250 ms the filter
    // runs, and no piece matches.
    QCOMPARE(view.findChildren<AtriumPieceRow *>().size(), 5);
    fixture.waits().advance(250ms);
    drainEvents();
    QVERIFY(view.findChildren<AtriumPieceRow *>().isEmpty());
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("noMatchMessage"))->text(),
             QStringLiteral("No pieces match \"lighthouse\"."));
    QVERIFY(windowScreenshot(&view, QSize(1440, 900), QStringLiteral("library-no-match-1440")));
    button(&view, QStringLiteral("clearSearchAndFilter"))->click();
    // The field empties at once, while the test lets another 250 ms pass before it expects the
    // five rows back.
    QCOMPARE(field->text(), QString());
    fixture.waits().advance(250ms);
    drainEvents();
    QCOMPARE(view.findChildren<AtriumPieceRow *>().size(), 5);
    button(&view, QStringLiteral("librarySearchClose"))->click();
    QVERIFY(!field->isVisible());
}

// Opened from the keyboard, the search hands the keyboard from its button to
// its field, and closing hands it back, never to the next button along.
void TestLibraryAtrium::theSearchPassesOnTheKeyboardItHolds()
{
    AtriumFixture fixture;
    fillLibrary(fixture);
    LibraryAtriumView view(fixture.screenContext());
    QVERIFY(showActive(view));
    QAbstractButton *search = button(&view, QStringLiteral("librarySearchButton"));
    auto *field = view.findChild<QLineEdit *>(QStringLiteral("librarySearchField"));
    search->setFocus(Qt::TabFocusReason);
    // Space is pressed on the focused button, so the search opens while its own button holds the
    // keyboard. That is the case in which the field must take the focus over.
    QTest::keyClick(search, Qt::Key_Space);
    QVERIFY(field->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(field, QStringLiteral("river"));
    QCOMPARE(field->text(), QStringLiteral("river"));

    QTest::mouseClick(button(&view, QStringLiteral("librarySearchClose")), Qt::LeftButton);
    QVERIFY(!field->isVisible());
    // Focus may move a little after the click, so this polls for it instead of checking once.
    QTRY_COMPARE(QApplication::focusWidget(), search);
}

namespace {

// How many pixels of a button's picture with the keyboard on it stand
// clearly apart from its picture without: the focus ring a writer can see.
int visibleRingPixels(QAbstractButton *button, QWidget *elsewhere)
{
    const QImage focused = button->grab().toImage();
    elsewhere->setFocus(Qt::TabFocusReason);
    const QImage plain = button->grab().toImage();
    int count = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            const QColor a = focused.pixelColor(x, y);
            const QColor b = plain.pixelColor(x, y);
            // A pixel counts when any one colour channel differs by 60 or more out of 255: green
            // going from 40 to 100 counts, 40 to 99 does not. Faint changes in shade or smoothing
            // are thus not taken for a ring.
            if (std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                          std::abs(a.blue() - b.blue())}) >= 60)
                ++count;
        }
    }
    return count;
}

} // namespace

// The top bar's buttons show the keyboard on them: the Search button when the
// closing search hands the keyboard back, and the New button on its dark fill.
void TestLibraryAtrium::keyboardFocusShowsOnTheTopBarButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Search, once the search closes") << QStringLiteral("librarySearchButton");
    QTest::newRow("New, on its accent fill") << QStringLiteral("libraryNewButton");
}

void TestLibraryAtrium::keyboardFocusShowsOnTheTopBarButtons()
{
    QFETCH(QString, name);
    AtriumFixture fixture;
    fillLibrary(fixture);
    LibraryAtriumView view(fixture.screenContext());
    QVERIFY(showActive(view));
    QAbstractButton *search = button(&view, QStringLiteral("librarySearchButton"));
    QAbstractButton *target = button(&view, name);
    // The writer moves about by keyboard.
    QTest::keyClick(&view, Qt::Key_Tab);
    search->setFocus(Qt::TabFocusReason);
    // For Search the focus must come back by itself when the search closes, so it is not set by
    // hand at the end. The New button has no such path and is simply given the focus.
    if (target == search) {
        QTest::keyClick(search, Qt::Key_Space);
        QAbstractButton *close = button(&view, QStringLiteral("librarySearchClose"));
        QTRY_VERIFY(close->isVisible());
        close->setFocus(Qt::TabFocusReason);
        QTest::keyClick(close, Qt::Key_Space);
        QTRY_COMPARE(QApplication::focusWidget(), search);
    } else {
        target->setFocus(Qt::TabFocusReason);
    }
    QVERIFY(target->hasFocus());
    closeUp(target, QStringLiteral("library-focus-") + name);
    // The bar is as many changed pixels as the button is wide, roughly a line one pixel thick
    // along one edge. A button 80 wide needs at least 80, so a few stray pixels do not pass for a
    // ring.
    QVERIFY2(visibleRingPixels(target, button(&view, QStringLiteral("tagChip"))) >= target->width(),
             "the focus ring shows");
}

void TestLibraryAtrium::everyStopShowsTheFocus_data()
{
    QTest::addColumn<bool>("filled");
    QTest::newRow("an empty library") << false;
    QTest::newRow("a full library") << true;
}

// Every stop of the Library's Tab cycle shows where the keyboard is, the
// list of pieces among them.
void TestLibraryAtrium::everyStopShowsTheFocus()
{
    QFETCH(bool, filled);
    AtriumFixture fixture;
    if (filled)
        fillLibrary(fixture);
    LibraryAtriumView view(fixture.screenContext());
    QVERIFY(showActive(view));
    const QList<TabStop> stops = walkTabCycle(&view);
    // The list must be a stop when there are pieces and must not be one when the library is empty,
    // so the result is compared with the flag itself.
    QCOMPARE(std::any_of(stops.cbegin(), stops.cend(), [](const TabStop &stop) { return stop.name == u"libraryList"; }),
             filled);
    const QStringList unseen = stopsShowingNoFocus(stops);
    // The names of the stops that failed are joined into the message, so one run reports them all.
    QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(u", "_s)));
}

void TestLibraryAtrium::hoverPreviewsAPiece()
{
    AtriumFixture fixture;
    fillLibrary(fixture);
    LibraryAtriumView view(fixture.screenContext());
    view.resize(1440, 900);
    view.show();
    drainEvents();
    AtriumPieceRow *second = view.findChildren<AtriumPieceRow *>().at(1);
    // The row's signal is emitted directly, so the test does not depend on where the real pointer
    // is.
    emit second->entered();
    // Advances 480 ms in all, after which the card has to show the hovered piece. Going back after
    // the pointer leaves is given longer, 720 ms.
    fixture.waits().advance(140ms + 320ms + 20ms);
    drainEvents();
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("heroEyebrow"))->text(), QStringLiteral("READING"));
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("heroTitle"))->text(),
             QStringLiteral("Cover letter for the museum"));
    QVERIFY(view.findChildren<AtriumPieceRow *>().at(1)->isActive());
    // Under reduce motion the marker and the wash are there at once.
    QCOMPARE(view.findChildren<AtriumPieceRow *>().at(1)->highlight(), 1.0);
    QVERIFY(windowScreenshot(&view, QSize(1440, 900), QStringLiteral("library-hover-1440")));
    emit second->left();
    fixture.waits().advance(380ms + 320ms + 20ms);
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("heroTitle"))->text(), QStringLiteral("What the river kept"));
    // Clicking a row opens its piece.
    emit second->clicked();
    QCOMPARE(fixture.workspace().location(), WorkspaceLocation::workshop);
}

void TestLibraryAtrium::rowsAreMadeAsTheyScrollIn()
{
    AtriumFixture fixture;
    for (int i = 0; i < 100; ++i)
        fixture.project(QStringLiteral("Piece %1").arg(i));
    LibraryAtriumView view(fixture.screenContext());
    view.resize(1080, 720);
    view.show();
    drainEvents();
    const qsizetype first = view.findChildren<AtriumPieceRow *>().size();
    QVERIFY(first > 0 && first < 100);
    auto *list = view.findChild<QScrollArea *>(QStringLiteral("libraryList"));
    // Each time the list reaches its end more rows may be added, which moves the maximum further
    // down, so it is read afresh every round. The limit of ten rounds keeps the test from hanging
    // if rows stop coming; the count after the loop then fails.
    for (int i = 0; i < 10 && view.findChildren<AtriumPieceRow *>().size() < 100; ++i) {
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        drainEvents();
    }
    QCOMPARE(view.findChildren<AtriumPieceRow *>().size(), 100);
    // The footer stays last.
    QCOMPARE(view.findChild<QLabel *>(QStringLiteral("footerSummary"))->text(), QStringLiteral("100 pieces"));
}

// With motion the marker and the wash fade in and out together.
void TestLibraryAtrium::theRowHighlightFadesWithMotion()
{
    AtriumFixture fixture;
    fillLibrary(fixture);
    LibraryAtriumView view(fixture.screenContext());
    view.resize(1440, 900);
    view.show();
    drainEvents();
    setReduceMotion(false);
    // Puts reduced motion back even when a failing check returns early. Without it the later tests
    // would run with animations, while hoverPreviewsAPiece, for one, counts on the highlight being
    // there at once.
    const auto restore = qScopeGuard([] { setReduceMotion(true); });
    AtriumPieceRow *row = view.findChildren<AtriumPieceRow *>().at(2);
    row->setActive(true);
    // Read before any events run, so the fade has only begun. If the highlight jumped straight to
    // its end value, this would fail, and the polling check after it would not notice.
    QVERIFY(row->highlight() < 1.0);
    QTRY_COMPARE(row->highlight(), 1.0);
    closeUp(row, QStringLiteral("library-row-highlight-after-fade"), 2);
    row->setActive(false);
    QVERIFY(row->highlight() > 0.0);
    QTRY_COMPARE(row->highlight(), 0.0);
}

void TestLibraryAtrium::heroTagsScrollSideways()
{
    AtriumFixture fixture;
    Project *piece = fixture.project(QStringLiteral("What the river kept"));
    for (const QString &name :
         {u"family"_s, u"water"_s, u"childhood in the north"_s, u"my brother"_s, u"letters never sent"_s, u"summer"_s,
          u"grief and what follows it"_s, u"rivers"_s, u"home"_s, u"the drive back"_s, u"what the water keeps"_s,
          u"mother"_s, u"personal essays for the autumn issue"_s, u"march"_s})
        piece->tags.insert(fixture.tag(name));
    LibraryAtriumView view(fixture.screenContext());
    view.resize(1080, 720);
    view.show();
    drainEvents();
    auto *strip = view.findChild<TagStrip *>(QStringLiteral("heroTags"));
    QVERIFY(strip && strip->isVisible());
    QCOMPARE(strip->names().size(), 14);
    // Fourteen names are wider than the strip at this window size. Without that overflow the wheel
    // checks below would have nothing to scroll.
    QVERIFY(strip->maximumScroll() > 0);
    QCOMPARE(strip->scrollOffset(), 0);
    QVERIFY(windowScreenshot(&view, QSize(1080, 720), QStringLiteral("library-hero-tags-start-1080")));

    // A sideways turn scrolls the names; an upright one passes to the page
    // unless Shift is held; the names stop at either end.
    QVERIFY(turnWheel(strip, QPoint(-120, 0)));
    const int moved = strip->scrollOffset();
    QVERIFY(moved > 0);
    // The refusal matters as much as the unchanged offset: a wheel event the strip does not accept
    // is left for the page to use.
    QVERIFY(!turnWheel(strip, QPoint(0, -120)));
    QCOMPARE(strip->scrollOffset(), moved);
    QVERIFY(turnWheel(strip, QPoint(0, -120), Qt::ShiftModifier));
    QVERIFY(strip->scrollOffset() > moved);
    // Keeps turning to show that the offset stops exactly at the maximum and does not run past it.
    // The second loop does the same for zero.
    for (int turn = 0; turn < 40; ++turn)
        turnWheel(strip, QPoint(-120, 0));
    QCOMPARE(strip->scrollOffset(), strip->maximumScroll());
    QVERIFY(windowScreenshot(&view, QSize(1080, 720), QStringLiteral("library-hero-tags-end-1080")));
    for (int turn = 0; turn < 40; ++turn)
        turnWheel(strip, QPoint(120, 0));
    QCOMPARE(strip->scrollOffset(), 0);

    // Names that fit do not move.
    strip->setNames({u"family"_s});
    QCOMPARE(strip->maximumScroll(), 0);
    // With nothing to scroll, even a sideways turn is refused and not swallowed.
    QVERIFY(!turnWheel(strip, QPoint(-120, 0)));
    QCOMPARE(strip->scrollOffset(), 0);
}

// A piece's row and the card both offer the Archive row's menu; a piece
// archived or trashed from them is found on that screen and comes back.
void TestLibraryAtrium::aPieceGoesToTheArchiveAndTheTrashAndComesBack()
{
    AtriumFixture fixture;
    const QDateTime now(QDate(2024, 5, 15), QTime(12, 0), QTimeZone::utc());
    fixture.pieceAt(QStringLiteral("What the river kept"), now.addSecs(-3600));
    Project *salt = fixture.pieceAt(QStringLiteral("Salt"), now.addDays(-2));
    // The clock stands still from here until it is set again, so the time stamped on archiving can
    // be compared exactly with now.
    fixture.clock().set(now);
    const auto rowTitles = [](QWidget &view) {
        QStringList titles;
        for (const AtriumPieceRow *row : view.findChildren<AtriumPieceRow *>())
            titles << row->accessibleName();
        return titles;
    };
    {
        // Each screen lives in its own block and is destroyed before the next is built, so only
        // what the fixture's records hold is carried from one to the next.
        LibraryAtriumView library(fixture.screenContext());
        library.resize(1440, 900);
        library.show();
        drainEvents();
        AtriumPieceRow *saltRow = library.findChildren<AtriumPieceRow *>().at(1);
        QMenu *menu = contextMenuOf(saltRow);
        QVERIFY(menu);
        QCOMPARE(menuItems(menu), QStringList({u"Open"_s, u"Archive"_s, u"|"_s, u"Move to Trash!"_s}));
        chooseItem(menu, u"Archive"_s);
        QCOMPARE(salt->archivedAt(), std::optional(now));
        QVERIFY(!salt->deletedAt());
        drainEvents();
        QCOMPARE(rowTitles(library), QStringList({u"What the river kept"_s}));
        QVERIFY(library.findChild<QAbstractButton *>(QStringLiteral("libraryArchiveLink")));
    }
    {
        ArchiveView archive(fixture.screenContext());
        archive.show();
        drainEvents();
        QCOMPARE(archive.findChildren<QWidget *>(QStringLiteral("archiveRow")).size(), 1);
        QMenu *menu = contextMenuOf(archive.findChild<QWidget *>(QStringLiteral("archiveRow")));
        QVERIFY(menu);
        QCOMPARE(menuItems(menu), QStringList({u"Open"_s, u"Move to Library"_s, u"|"_s, u"Move to Trash!"_s}));
        chooseItem(menu, u"Move to Library"_s);
        QVERIFY(!salt->archivedAt());
    }
    // Moving on by 60 s makes the deletion's time differ from the earlier archiving, so a stamp
    // left over from that step could not pass.
    fixture.clock().set(now.addSecs(60));
    {
        LibraryAtriumView library(fixture.screenContext());
        library.resize(1440, 900);
        library.show();
        drainEvents();
        // Back at the head of the list, so the card shows it.
        QCOMPARE(rowTitles(library), QStringList({u"Salt"_s, u"What the river kept"_s}));
        auto *hero = library.findChild<HeroCard *>();
        QCOMPARE(hero->projectID(), salt->id());
        QMenu *menu = contextMenuOf(hero);
        QVERIFY(menu);
        QCOMPARE(menuItems(menu), QStringList({u"Open"_s, u"Archive"_s, u"|"_s, u"Move to Trash!"_s}));
        chooseItem(menu, u"Move to Trash"_s);
        QCOMPARE(salt->deletedAt(), std::optional(now.addSecs(60)));
        drainEvents();
        QCOMPARE(rowTitles(library), QStringList({u"What the river kept"_s}));
    }
    {
        TrashView trash(fixture.screenContext());
        trash.show();
        drainEvents();
        QCOMPARE(trash.findChildren<QWidget *>(QStringLiteral("trashPieceRow")).size(), 1);
        trash.findChild<QAbstractButton *>(QStringLiteral("trashRestore"))->click();
        // Restoring must leave neither mark set: a piece still archived would be missing from the
        // library built next.
        QVERIFY(!salt->deletedAt() && !salt->archivedAt());
    }
    LibraryAtriumView library(fixture.screenContext());
    library.show();
    drainEvents();
    QCOMPARE(rowTitles(library), QStringList({u"Salt"_s, u"What the river kept"_s}));
}

void TestLibraryAtrium::theEmptyLibraryOffersTheShelvesThatHoldSomething_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("link");
    QTest::addColumn<WorkspaceLocation>("shelf");
    QTest::newRow("archived") << u"Archive"_s << u"libraryArchiveLink"_s << WorkspaceLocation::archive;
    QTest::newRow("trashed") << u"Move to Trash"_s << u"libraryTrashLink"_s << WorkspaceLocation::trash;
}

// The only piece put away from its menu leaves the empty library, which
// still leads to the shelf that holds it, and only to that one.
void TestLibraryAtrium::theEmptyLibraryOffersTheShelvesThatHoldSomething()
{
    QFETCH(QString, item);
    QFETCH(QString, link);
    QFETCH(WorkspaceLocation, shelf);
    AtriumFixture fixture;
    Project *only = fixture.project(QStringLiteral("The only piece"));
    LibraryAtriumView view(fixture.screenContext());
    view.resize(1080, 720);
    view.show();
    drainEvents();
    auto *empty = view.findChild<QWidget *>(QStringLiteral("emptyLibrary"));
    // Collects the names afresh at each call, because the links can change while the view is open.
    // Only visible buttons whose name ends in "Link" count, which leaves out the button that
    // begins a piece.
    const auto shownLinks = [empty] {
        QStringList names;
        for (const QAbstractButton *button : empty->findChildren<QAbstractButton *>())
            if (button->isVisible() && button->objectName().endsWith(u"Link"_s))
                names << button->objectName();
        return names;
    };
    QVERIFY(!empty->isVisible());

    QMenu *menu = contextMenuOf(view.findChildren<AtriumPieceRow *>().constFirst());
    QVERIFY(menu);
    chooseItem(menu, item);
    QVERIFY(only->archivedAt() || only->deletedAt());
    drainEvents();
    QVERIFY(empty->isVisible());
    // Comparing the whole list checks both that the right shelf is offered and that the empty one
    // is not.
    QCOMPARE(shownLinks(), QStringList{link});
    QVERIFY(empty->findChild<QLabel *>(u"emptyLibraryInvitation"_s)->text().contains(u"Your next piece"_s));
    QVERIFY(windowScreenshot(&view, QSize(1080, 720), u"library-empty-with-"_s + QString(QTest::currentDataTag())));
    empty->findChild<QAbstractButton *>(link)->click();
    QCOMPARE(fixture.workspace().location(), shelf);

    // Back on the shelves, the piece goes back: a live library again.
    if (shelf == WorkspaceLocation::archive)
        fixture.workspace().unarchiveProject(*only);
    else
        fixture.workspace().restoreProject(*only);
    drainEvents();
    QVERIFY(!empty->isVisible());
    QVERIFY(view.findChild<HeroCard *>()->isVisible());
}

void TestLibraryAtrium::theCardsMenuActsOnThePieceItOpenedOn_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("open") << u"Open"_s;
    QTest::newRow("archive") << u"Archive"_s;
    QTest::newRow("trash") << u"Move to Trash"_s;
}

// The card shows a hovered row's piece and swaps back to its own a moment
// after the pointer leaves; a menu opened on it before the swap still acts
// on the piece it opened on.
void TestLibraryAtrium::theCardsMenuActsOnThePieceItOpenedOn()
{
    QFETCH(QString, item);
    AtriumFixture fixture;
    const QDateTime now(QDate(2024, 5, 15), QTime(12, 0), QTimeZone::utc());
    Project *river = fixture.pieceAt(QStringLiteral("What the river kept"), now.addSecs(-3600));
    Project *salt = fixture.pieceAt(QStringLiteral("Salt"), now.addDays(-2));
    fixture.clock().set(now);
    LibraryAtriumView view(fixture.screenContext());
    view.resize(1440, 900);
    view.show();
    drainEvents();
    auto *hero = view.findChild<HeroCard *>();
    AtriumPieceRow *saltRow = view.findChildren<AtriumPieceRow *>().at(1);
    emit saltRow->entered();
    // Waits for the model's own delays by name, so the test follows them if they change. Once they
    // have passed, the card has to show Salt.
    fixture.waits().advance(LibraryAtriumModel::hoverEnterDelay + LibraryAtriumModel::fadeOutDuration +
                            LibraryAtriumModel::fadeGap);
    drainEvents();
    QCOMPARE(hero->projectID(), salt->id());
    emit saltRow->left();
    // The pointer becomes null if the menu is destroyed. The second check of it, after the card
    // has changed pieces, therefore shows that the swap did not take the open menu with it.
    QPointer<QMenu> menu = contextMenuOf(hero);
    QVERIFY(menu);
    fixture.waits().advance(LibraryAtriumModel::hoverLeaveDelay + LibraryAtriumModel::fadeOutDuration +
                            LibraryAtriumModel::fadeGap);
    drainEvents();
    // The card shows the other piece by now while the menu was opened for Salt. A menu that asked
    // the card for its piece only when an item is chosen would act on the wrong one.
    QCOMPARE(hero->projectID(), river->id());
    QVERIFY(menu);
    chooseItem(menu, item);
    drainEvents();
    // Whatever the item, the piece now on the card must be neither archived nor deleted.
    QCOMPARE(river->archivedAt().has_value() || river->deletedAt().has_value(), false);
    if (item == u"Open"_s) {
        QCOMPARE(fixture.workspace().activeProject(), salt);
    } else {
        QCOMPARE(salt->archivedAt().has_value(), item == u"Archive"_s);
        QCOMPARE(salt->deletedAt().has_value(), item == u"Move to Trash"_s);
        QVERIFY(fixture.workspace().activeProject() != river);
    }
}

// The card and the rows word their ages against one moment, whenever the
// card changes, and all move on when the writer comes back to the window.
void TestLibraryAtrium::agesShareOneMomentAndMoveOnWhenTheWriterComesBack()
{
    AtriumFixture fixture;
    const QDateTime now(QDate(2024, 5, 15), QTime(12, 0), QTimeZone::utc());
    fixture.pieceAt(QStringLiteral("What the river kept"), now.addSecs(-2));
    fixture.pieceAt(QStringLiteral("Salt"), now.addSecs(-30));
    fixture.clock().set(now);
    LibraryAtriumView view(fixture.screenContext());
    view.resize(1440, 900);
    view.show();
    drainEvents();
    // Reads the card's age first and then the rows' in order. Only the part after the last " · "
    // is kept, so the other details in these labels do not matter.
    const auto ages = [&view] {
        QStringList texts{view.findChild<QLabel *>(QStringLiteral("heroMeta"))->text()};
        for (const QLabel *meta : view.findChildren<QLabel *>(QStringLiteral("pieceMeta")))
            texts << meta->text();
        for (QString &text : texts)
            text = text.section(u" \u00B7 "_s, -1);
        return texts;
    };
    QCOMPARE(ages(), QStringList({u"2 seconds ago"_s, u"2 sec. ago"_s, u"30 sec. ago"_s}));

    // Four seconds pass on the clock. Ages worked out anew would read 6 and 34 seconds, so the
    // unchanged 2 and 30 below show that changing the card's piece keeps to the moment the view
    // already uses.
    fixture.clock().set(now.addSecs(4));
    AtriumPieceRow *second = view.findChildren<AtriumPieceRow *>().at(1);
    emit second->entered();
    fixture.waits().advance(140ms + 320ms + 20ms);
    drainEvents();
    QCOMPARE(ages(), QStringList({u"30 seconds ago"_s, u"2 sec. ago"_s, u"30 sec. ago"_s}));
    emit second->left();
    fixture.waits().advance(380ms + 320ms + 20ms);
    drainEvents();
    QCOMPARE(ages(), QStringList({u"2 seconds ago"_s, u"2 sec. ago"_s, u"30 sec. ago"_s}));

    fixture.clock().set(now.addSecs(3 * 60));
    // Sent by hand, so the test does not rely on the window system to activate the window.
    QEvent activated(QEvent::WindowActivate);
    QApplication::sendEvent(&view, &activated);
    // The pieces are now 182 and 210 seconds old, and both read 3 minutes: 210 seconds is three
    // and a half, so the age is cut down to whole minutes and not rounded up. No events are
    // drained first, so the labels must change while the activation is being handled.
    QCOMPARE(ages(), QStringList({u"3 minutes ago"_s, u"3 min. ago"_s, u"3 min. ago"_s}));
}

// Supplies main() for this program. The class is declared with Q_OBJECT inside a .cpp file, so its
// generated code has to be included after it, on the next line.
QTEST_MAIN(TestLibraryAtrium)
#include "tst_library_atrium.moc"
