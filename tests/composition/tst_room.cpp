// The Composition room on screen: its registration, the Word flows through
// the scripted chooser, leaving while a draft is written, a refused text
// kept through a quit, a crash while typing, and pictures of its states.

#include "ScreenFixture.h"
#include "Screenshot.h"
#include "TabCycle.h"
#include "composition/AITellsPill.h"
#include "composition/CompositionHeader.h"
#include "composition/CompositionScreens.h"
#include "composition/CompositionTurnView.h"
#include "composition/CompositionView.h"
#include "composition/CompositionWorkbench.h"
#include "composition/ConversationComposer.h"
#include "composition/DiscussionTab.h"
#include "composition/EditorHeader.h"
#include "composition/EditorNotices.h"
#include "composition/EditorPane.h"
#include "composition/HeaderPillLabel.h"
#include "composition/OutlineNavigatorButton.h"
#include "composition/PaperCheckPill.h"
#include "composition/core/CompositionMargin.h"
#include "composition/core/RememberedMarginTabs.h"
#include "composition/editor/CompositionEditorView.h"
#include "composition/editor/EditorController.h"
#include "composition/editor/ManuscriptDocumentLayout.h"
#include "design/PaintedButton.h"
#include "design/Popover.h"
#include "design/ScrivetFonts.h"
#include "design/Transitions.h"
#include "design/core/Motion.h"
#include "model/conversation/CompositionTurn.h"
#include "model/critique/CritiqueFinding.h"
#include "model/project/Mode.h"
#include "model/project/WritingType.h"
#include "papercheck/core/OutlineNavigatorModel.h"
#include "shell/parts/ScreenRegistry.h"
#include "word/sheets/WordImportSummarySheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <iostream>
#include <signal.h>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// The two widths fall on either side of the point where the margin stops shrinking: 30% of 1440 is
// 432, but 30% of 1080 is 324, less than its least width of 360.
const QSize roomWindowSize(1440, 900);
const QSize narrow(1080, 720);

// The folder comes from the environment. With the variable unset the path starts at "/samples/",
// and a test that opens a sample will not find it there.
QString fixture(const QString &name)
{
    return qEnvironmentVariable("SCRIVET_TEST_FIXTURES") + QStringLiteral("/samples/") + name;
}

// One paragraph is seven words, "Paragraph 1 holds a few plain words.", so the callers can choose
// a size by words or by paragraphs: lines(300) is 2,100 words, and lines(1001) is 1,001
// paragraphs.
QString lines(int count, const QString &stem = QStringLiteral("Paragraph"))
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("%1 %2 holds a few plain words.").arg(stem).arg(i + 1));
    return list.join(QStringLiteral("\n\n"));
}

// The tests lean on this wording: "delve" stands once before the first subheading and once under
// Findings, the last heading is the last row of the outline, and the paper check is expected to
// count 67 words. A reworded sentence can upset any of these.
const QString academicText =
    QStringLiteral("# Tides and the harbor town\n\n"
                   "This paper will delve into how the harbor keeps its time. It is a tapestry of habits.\n\n"
                   "## Method\n\n"
                   "We read the tide tables for ten years and spoke with the pilots.\n\n"
                   "## Findings\n\n"
                   "The pilots delve into the tables each morning — and they trust the bell more than the clock.\n\n"
                   "## Discussion\n\n"
                   "What the bell keeps is not the hour but the water. In conclusion, the town listens.");

// Counted by what stands between spaces, the dash included, the paragraphs hold 20, 24 and 16
// words, the 60 that the header tests expect. Tests also look up "boat" and "stood on the quay" in
// it, and replace its second paragraph.
const QString essayText =
    QStringLiteral("The boat left before the light came up, and I stood on the quay with my hands in my pockets.\n\n"
                   "My father never said where he was going. We would delve into the question at dinner, and he would "
                   "smile and pass the bread.\n\n"
                   "Years later I found the logbook — a tapestry of small weathers, each day a line.");

CompositionWorkbench *workbench(CompositionView &room)
{
    return room.workbench();
}

// The title has to match exactly, down to the single ellipsis character in "Export to Word…". Null
// means no such entry, which the callers check for.
QAction *menuAction(QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// The Word file is chosen from the menu.
void chooseFromMenu(CompositionView &room, const QString &title)
{
    // buildMenu() hands over a new menu that its caller deletes. The action is triggered without
    // the menu being popped up, so no popup holds the keyboard or the event loop.
    QMenu *menu = workbench(room)->header()->buildMenu();
    QAction *action = menuAction(menu, title);
    QVERIFY(action && action->isEnabled());
    action->trigger();
    delete menu;
}

// The piece and the room are made in separate calls, so a test can queue replies, add prompts or
// change the project before the room reads them, and can make a second room over the same store.
class RoomFixture : public ScreenFixture {
public:
    // Shared by the rooms that one test makes, and kept when a room is destroyed. A tab remembered
    // here before a room is made decides what its margin opens on.
    RememberedMarginTabs tabs;

    // The active piece, of this kind, with one prompt and `text` as its
    // paragraphs (none when empty).
    Project &piece(const QString &writingType, const QString &text = QString())
    {
        // The prompt is made and the project made active before any text goes in, because
        // paragraphs() files the text under whichever prompt is active at that moment.
        Project *p = project(QStringLiteral("The harbor"), 1, Phase::composition);
        p->writingTypeRaw.set(writingType);
        prompt(p, QStringLiteral("Write about the harbor"), 0, Phase::composition);
        context().save();
        workspace().setActiveProject(p);
        // An empty string split on blank lines still gives one empty part, so without this check a
        // blank piece would get an empty paragraph.
        if (!text.isEmpty())
            paragraphs(*p, text);
        return *p;
    }

    // To write the draft of another prompt, make that prompt active first, as the caret test does
    // with its second one. With no active prompt the paragraphs are filed with no prompt id.
    void paragraphs(Project &p, const QString &text)
    {
        const QStringList parts = text.split(QStringLiteral("\n\n"));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            auto *paragraph = context().insert(std::make_unique<Paragraph>(parts[i], i, clock()));
            paragraph->project.set(&p);
            paragraph->promptID.set(workspace().activePrompt() ? std::optional(workspace().activePrompt()->id())
                                                               : std::nullopt);
        }
        context().save();
    }

    // The caller owns the view and declares it after the fixture, so the room goes before the
    // store and the services it works on. appeared() has to follow show(), since a room that has
    // not been through both has no view model yet.
    std::unique_ptr<CompositionView> room(Project &p, QSize size = roomWindowSize)
    {
        auto view = std::make_unique<CompositionView>(screenContext(), p, tabs);
        view->resize(size);
        view->show();
        view->appeared();
        drainEvents();
        return view;
    }

    // The Word file of the samples chosen from the room's menu.
    void openWordFile(CompositionView &room, const QString &sample)
    {
        // The answer is set before the menu entry is triggered, because the chooser is asked
        // during the trigger itself; the tests look for the import sheet as soon as this returns.
        chooser.answerOpen(fixture(sample));
        chooseFromMenu(room, QStringLiteral("Open a Word file…"));
    }
};

// The first widget after `widget` in its window's focus chain that the Tab
// key stops at.
QWidget *tabStopAfter(QWidget *widget)
{
    // Follows the ring of the focus chain, passing over widgets that Tab skips, and those hidden
    // or disabled. If no other widget qualifies the walk comes round and gives back `widget`
    // itself, so the loop ends.
    QWidget *next = widget->nextInFocusChain();
    while (next != widget && !((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()))
        next = next->nextInFocusChain();
    return next;
}

// The room's window active, so keys sent to the window reach its focus.
bool activated(CompositionView &view)
{
    // Gives back a bool so that callers can put it in QVERIFY, which makes the test stop at its
    // own line when the window does not become active.
    view.activateWindow();
    return QTest::qWaitForWindowActive(&view);
}

// A mentor's turn in the room's discussion that proposes a revision of the
// draft's second paragraph; none when it cannot be saved.
CompositionTurn *proposeARevision(RoomFixture &f, Project &p, CompositionViewModel &model)
{
    // The scope "2" counts paragraphs from 1, so the revision replaces the one that starts "My
    // father never said where he was going". Its text is much shorter than the old paragraph,
    // which moves everything after it towards the start.
    auto *turn = f.context().insert(std::make_unique<CompositionTurn>(
        QStringLiteral("mentor"), QStringLiteral("Try this."), CompositionTurn::nextOrderIndex(p),
        f.workspace().activePrompt()->id(), std::nullopt, false, f.clock()));
    turn->project.set(&p);
    turn->proposedRevision.set(QStringLiteral("My father never said."));
    turn->revisionScopeRaw.set(QStringLiteral("2"));
    // QVERIFY holds a bare return and cannot stand in a function that returns a value, so failure
    // is told by null and the tests check the pointer.
    if (!f.context().save())
        return nullptr;
    // The discussion has to show the turn before its Apply button can be found, hence the events
    // are drained before returning.
    model.setConversationTurns({turn});
    drainEvents();
    return turn;
}

// Presses the turn's Apply from the keyboard, as Tab and Space reach it.
void applyByKeyboard(CompositionView &room, const CompositionTurn &turn)
{
    // Finds the button through the view of this very turn, so the turn must already be on screen,
    // as proposeARevision() leaves it.
    auto *apply = room.findChild<DiscussionTab *>()->turnView(turn.id())->findChild<QAbstractButton *>(
        QStringLiteral("applyRevisionButton"));
    // Moving the focus onto the button is part of what is tested: the draft loses the keyboard
    // here, and the callers check that Apply gives it back.
    apply->setFocus(Qt::TabFocusReason);
    QTest::keyClick(apply, Qt::Key_Space);
    drainEvents();
}

// Counts the paint events of a widget, with or without the widgets in it.
class PaintCounter final : public QObject {
public:
    // The filter sits on the application, so it sees the paints of widgets added under the root
    // later as well. Counting starts at once: drain the events of earlier work first, or its
    // paints are counted too.
    PaintCounter(QWidget *root, bool withChildren) : m_root(root), m_withChildren(withChildren)
    {
        QApplication::instance()->installEventFilter(this);
    }
    int count() const { return m_count; }

protected:
    // Returning false lets the event go on to its widget, so counting does not change what is
    // drawn. isAncestorOf() is false for the root itself, which is why the root is compared apart,
    // and the cast is made only after isWidgetType() has said yes.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint &&
            (watched == m_root ||
             (m_withChildren && watched->isWidgetType() && m_root->isAncestorOf(static_cast<QWidget *>(watched)))))
            ++m_count;
        return false;
    }

private:
    QWidget *m_root;
    bool m_withChildren;
    int m_count = 0;
};

} // namespace

// The child of the kill test: opens the store, shows the room and types one
// character every 20 ms, telling each keystroke on stdout once the editor
// has it.
static int typeUntilKilled(const QString &storePath)
{
    store::StoreError error;
    // The exit codes tell the early failures apart: 2 when the store does not open, 3 when it
    // holds no project, 4 when the room has no editor.
    std::unique_ptr<store::Context> context = store::Context::open(storePath, &error);
    if (!context)
        return 2;
    SystemClock clock;
    BootTimeClock waits;
    MemoryPreferences preferences;
    PhaseCoordinator coordinator;
    MentorContextStore mentor(*context, MentorContextStore::defaultWindowSize, clock);
    // Everything the room needs is built by hand on the store it was given. The objects are
    // declared in the order they depend on each other, so those declared later go first when the
    // function returns early.
    WorkspaceStore workspace(*context, mentor, coordinator, nullptr,
                             WorkspaceStore::Environment{clock, waits, preferences, nullptr});
    QList<Project *> projects = context->fetch<Project>();
    if (projects.isEmpty())
        return 3;
    workspace.setActiveProject(projects.first());
    ApiClientHarness llm;
    ScriptedFileChooser chooser;
    MentorPresenceController presence;
    WorkspaceWordExport wordExport{workspace, chooser};
    WorkspaceFinishing finishing{workspace, wordExport, chooser};
    BriefExtractionService briefService{llm.client};
    BriefExtractionCoordinator briefExtraction{briefService};
    ScreenContext screen{workspace, presence,        mentor,      llm.client, chooser, wordExport,
                         finishing, briefExtraction, preferences, clock,      {}};
    RememberedMarginTabs tabs;
    CompositionView room(screen, *projects.first(), tabs);
    room.resize(roomWindowSize);
    room.show();
    room.appeared();
    CompositionEditorView *editor = room.findChild<CompositionEditorView *>();
    if (!editor)
        return 4;
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    int typed = 0;
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        // Five letters, then a space: counts 0 to 4 give "abcde", 5 gives a space, and 6 goes on
        // with "g". The parent works out from this pattern how many letters it is owed.
        const QChar key = typed % 6 == 5 ? QLatin1Char(' ') : QChar(u'a' + typed % 26);
        QTest::keyClick(editor, key.toLatin1());
        ++typed;
        // std::endl flushes, and that matters: output left in a buffer would reach the parent late
        // or be lost with the kill. The line is written after the key click has returned, so a
        // reported count is one the editor has already had.
        std::cout << "typed " << typed << std::endl;
    });
    keys.start(20);
    // Runs until the parent kills the process; nothing here stops the timer or asks the loop to
    // quit.
    return QApplication::exec();
}

// Apart from the kill test, which needs a store that two processes can open in turn, the tests
// each build a RoomFixture of their own and share no drafts, replies or chosen files.
class TestRoom : public QObject {
    Q_OBJECT

private slots:
    // The fonts come first because tests below measure text against the width of fields and menus
    // and save pictures. Test mode keeps the user's own paths out of it, and the fixed locale
    // settles how numbers and dates are written.
    void initTestCase()
    {
        ScrivetFonts::registerApplicationFonts();
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void theRegistryMakesTheRoom()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"), essayText);
        ScreenRegistry registry;
        registerCompositionScreens(registry);
        QVERIFY(registry.hasRoom(Phase::composition));
        std::unique_ptr<ScreenWidget> room(registry.makeRoom(Phase::composition, f.screenContext(), p));
        auto *view = qobject_cast<CompositionView *>(room.get());
        QVERIFY(view);
        // Making the room does not yet give it a view model. It is there after the room has been
        // shown and told that it appeared, so code handed a new room must not use viewModel()
        // straight away.
        QVERIFY(!view->viewModel());
        view->resize(roomWindowSize);
        view->show();
        view->appeared();
        drainEvents();
        QVERIFY(view->viewModel());
        QCOMPARE(f.presence.currentRoom(), MentorRoom::composition);
        QCOMPARE(view->viewModel()->editorBuffer(), essayText);
        QCOMPARE(view->findChild<EditorPane *>()->stateName(), QStringLiteral("drafting"));
        QCOMPARE(view->findChild<CompositionEditorView *>()->toRawText(), essayText);
        // The margin keeps its place: 30% of the width, at least 360.
        QCOMPARE(view->workbench()->margin()->width(), 432);
        view->resize(narrow);
        drainEvents();
        // 30% of 1080 would be 324, so the least width takes over.
        QCOMPARE(view->workbench()->margin()->width(), 360);
    }

    // A long draft not left before opens at its end, the caret after its
    // last word, whatever widths the room takes while it settles.
    void aLongDraftOpensAtItsEnd()
    {
        // The 300 characters taken from the essay run across its blank lines, so one entry becomes
        // several paragraphs when the joined text is split again. The draft is far taller than the
        // window, which is what puts its end out of view.
        QStringList longParagraphs;
        for (int i = 0; i < 200; ++i)
            longParagraphs.append(QStringLiteral("%1 %2 ").arg(essayText.left(300), QString::number(i)).repeated(2));
        RoomFixture f;
        Project &p =
            f.piece(QStringLiteral("personalEssay"),
                    QStringLiteral("A first line of its own\n\n") + longParagraphs.join(QStringLiteral("\n\n")));
        std::unique_ptr<CompositionView> view = f.room(p);
        auto *editor = view->findChild<CompositionEditorView *>();
        QCOMPARE(editor->textCursor().position(), editor->text().size());
        // Forces the part of the layout still waiting, so the second look at the caret and the
        // scroll bar is taken at the draft's full height. An end found from a partial height would
        // show up here as a view that stops short.
        editor->documentLayout().layoutPending();
        drainEvents();
        QCOMPARE(editor->textCursor().position(), editor->text().size());
        // Nine tenths of the range is enough; the test does not ask for the last pixel.
        QVERIFY(editor->verticalScrollBar()->value() > editor->verticalScrollBar()->maximum() * 9 / 10);
    }

    // Bands with nothing to say never show as the room opens, not even
    // fading out, so the draft does not jump up a moment later.
    void quietBandsStayHiddenOnEntry()
    {
        // The other tests run with reduced motion. Left on, it would keep a band from fading, and
        // this test would pass without having looked at anything. The guard turns it back on even
        // when a check returns early.
        setReduceMotion(false);
        const auto restore = qScopeGuard([] { setReduceMotion(true); });
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"), essayText);
        auto room = f.room(p);
        auto *pane = room->findChild<EditorPane *>();
        QCOMPARE(pane->stateName(), QStringLiteral("drafting"));
        QCOMPARE(pane->visibleBands(), QStringList());
        // A band that is fading out may already be missing from visibleBands(), so each band is
        // also asked whether a transition is still playing on it.
        for (auto *band : pane->findChildren<EditorBand *>())
            QVERIFY2(!transitions::isPlaying(band), qPrintable(band->objectName()));
    }

    // Closing the room deletes the editor with nothing of the pane still
    // filtering its viewport's events: the viewport goes after the editor
    // has stopped being a scroll area, and the sanitizers fail a call into
    // it then.
    void closingTheRoomDeletesTheEditorCleanly()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"), essayText);
        auto room = f.room(p);
        // A QPointer turns null when its widget is deleted, so it can be read after the room is
        // gone, where a plain pointer could not. The last check proves that the viewport really
        // was destroyed, and so that the teardown was exercised.
        const QPointer<QWidget> viewport(room->findChild<EditorPane *>()->editor()->viewport());
        QVERIFY(viewport);
        room.reset();
        QVERIFY(!viewport);
    }

    // Over 2,000 words the menu says why re-draft is off, wrapped to the
    // width its entries give it rather than widened to one long line.
    void theRedraftNoteKeepsTheMenuNarrow()
    {
        RoomFixture f;
        // 300 paragraphs of seven words are 2,100 words, just over the limit the note speaks of.
        Project &p = f.piece(QStringLiteral("personalEssay"), lines(300));
        auto room = f.room(p, narrow);
        QMenu *menu = room->workbench()->header()->buildMenu();
        // The menu belongs to the test, and a failed check returns from the middle of it, so the
        // deletion is tied to leaving the scope.
        const auto deleteMenu = qScopeGuard([menu] { delete menu; });
        const QString reason = QStringLiteral(
            "Re-draft from Concept is off for pieces over 2,000 words \u2014 it would write a much shorter draft.");
        QAction *note = menuAction(menu, reason);
        QVERIFY(note && !note->isEnabled());
        QVERIFY(menuAction(menu, QStringLiteral("Re-draft from current Concept")));
        menu->popup(room->workbench()->header()->menuButton()->mapToGlobal(QPoint(0, 26)));
        drainEvents();
        // The reason set on one line would be wider than the menu by more than double, so this
        // passes only if the label wraps.
        QVERIFY(menu->width() < QFontMetrics(menu->font()).horizontalAdvance(reason) / 2);
        auto *label = menu->findChild<QLabel *>(QStringLiteral("draftActionsNote"));
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->text(), reason);
        // A wrapped label can still be cut off at the bottom. Its height is held against what the
        // text needs at the width it was given, and then the entry's lower edge against the menu's
        // own.
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        QVERIFY(menu->actionGeometry(note).bottom() < menu->height());
        QVERIFY(windowScreenshot(room.get(), narrow, QStringLiteral("composition-menu-long-piece"), {menu}));
    }

    // The writer comes in to write: the caret is in the draft at once, or as
    // soon as a draft being written comes on screen, and what is typed lands
    // after its last word.
    void enteringTheRoomPutsTheCaretInTheDraft_data()
    {
        QTest::addColumn<bool>("drafted");
        QTest::newRow("a draft on file") << true;
        QTest::newRow("a draft being written") << false;
    }
    void enteringTheRoomPutsTheCaretInTheDraft()
    {
        QFETCH(bool, drafted);
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"), drafted ? essayText : QString());
        // A personal essay with no text starts a first draft as the room opens, so the reply must
        // be queued before the room is made.
        if (!drafted)
            f.llm.server.enqueue(ScriptedReply::message(
                QStringLiteral("<paragraph>The boat left early.</paragraph><paragraph>I stayed.</paragraph>")));
        std::unique_ptr<CompositionView> view = f.room(p);
        QVERIFY(activated(*view));
        auto *editor = view->findChild<CompositionEditorView *>();
        // The written draft arrives through the event loop, so the state is polled; for the draft
        // on file the first look already passes.
        QTRY_COMPARE(view->findChild<EditorPane *>()->stateName(), QStringLiteral("drafting"));
        QCOMPARE(QApplication::focusWidget(), editor);
        // Sent to the window rather than to the editor, so Qt delivers it to whatever has the
        // focus. A key sent to the editor itself would land there even without it.
        QTest::keyClick(view->windowHandle(), 'Z');
        QVERIFY(editor->toRawText().endsWith(u'Z'));
        QVERIFY(windowScreenshot(view.get(), roomWindowSize,
                                 drafted ? QStringLiteral("composition-entered-caret")
                                         : QStringLiteral("composition-entered-caret-written")));
    }

    // A title longer than its field shows its beginning, also while the
    // field has the keyboard: the caret waits at its start.
    void aLongTitleShowsItsBeginning()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"), essayText);
        p.title.set(QStringLiteral("At the laundromat where my mother folded our sheets every Sunday while the "
                                   "dryers turned\u2026"));
        QVERIFY(f.context().save());
        std::unique_ptr<CompositionView> view = f.room(p, narrow);
        QVERIFY(activated(*view));
        auto *title = view->findChild<EditableTitle *>();
        QVERIFY(title);
        // Checks the premise: if the title fitted its field, the rest would pass without showing
        // anything.
        QVERIFY(title->fontMetrics().horizontalAdvance(title->text()) > title->width());
        title->setFocus(Qt::OtherFocusReason);
        QVERIFY(title->hasFocus());
        QCOMPARE(title->cursorPosition(), 0);
        // The caret's place on screen is asked for as well as its index. Position 0 alone does not
        // say where in the field it is drawn, and it must lie in the first quarter.
        const int caret = title->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
        QVERIFY2(caret < title->width() / 4, qPrintable(QString::number(caret)));
        screenshot(view->findChild<EditorHeader *>(), QStringLiteral("composition-long-title-focused"));
    }

    // Leaving the room and coming back, or going to another prompt and back,
    // finds the caret and the view where the writer left them in each draft;
    // a draft not left yet this run opens at its end.
    void theCaretAndTheViewComeBackWhereTheyWereLeft_data()
    {
        QTest::addColumn<bool>("byPrompt");
        QTest::newRow("leaving the room") << false;
        QTest::newRow("another prompt") << true;
    }
    void theCaretAndTheViewComeBackWhereTheyWereLeft()
    {
        QFETCH(bool, byPrompt);
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"));
        Prompt *first = f.workspace().activePrompt();
        QStringList long_;
        for (int i = 0; i < 60; ++i)
            long_.append(QStringLiteral("%1 %2").arg(essayText.left(200), QString::number(i)));
        // The first prompt gets the long draft. The second is then made active so that its text is
        // filed under it, and the first is made active again before the room opens.
        f.paragraphs(p, long_.join(QStringLiteral("\n\n")));
        Prompt *second = f.prompt(&p, QStringLiteral("Write about the quay"), 1, Phase::composition);
        f.workspace().setActivePrompt(second);
        f.paragraphs(p, essayText);
        f.workspace().setActivePrompt(first);

        std::unique_ptr<CompositionView> view = f.room(p);
        QVERIFY(activated(*view));
        auto *editor = view->findChild<CompositionEditorView *>();
        QScrollBar *bar = editor->verticalScrollBar();
        QCOMPARE(editor->textCursor().position(), editor->text().size());
        QVERIFY(editor->viewport()->rect().contains(editor->cursorRect()));

        // The entries end in " 0" to " 59", so " 30" is found at the end of entry 30, and adding
        // its three characters puts the caret right behind it. The Z typed next makes " 30Z", and
        // the Q at the end of the test " 30ZQ".
        const int caret = int(editor->text().indexOf(QStringLiteral(" 30"))) + 3;
        editor->placeCaret(caret);
        // Entry 30 of 60 and half the scroll range are both near the middle of the draft, so the
        // caret is close to the view when Z is typed. If typing had to scroll to reach the caret,
        // the value read below would no longer be the place that was left.
        bar->setValue(bar->maximum() / 2);
        const int scroll = bar->value();
        QTest::keyClick(view->windowHandle(), 'Z');
        if (byPrompt) {
            f.workspace().setActivePrompt(second);
            drainEvents();
            QCOMPARE(editor->text(), essayText);
            // The second draft has not been left before in this run, so it opens at its end and
            // not at the first draft's caret.
            QCOMPARE(editor->textCursor().position(), essayText.size());
            f.workspace().setActivePrompt(first);
        } else {
            // leave() comes before the room is destroyed, as it is the room's chance to note where
            // the writer was. The editor and its scroll bar die with the view, so both pointers
            // are looked up again in the new room.
            view->leave();
            view.reset();
            view = f.room(p);
            editor = view->findChild<CompositionEditorView *>();
            bar = editor->verticalScrollBar();
        }
        drainEvents();
        // One further than where the caret was placed, because of the typed Z.
        QCOMPARE(editor->textCursor().position(), caret + 1);
        QCOMPARE(bar->value(), scroll);
        QVERIFY(activated(*view));
        QCOMPARE(QApplication::focusWidget(), editor);
        QTest::keyClick(view->windowHandle(), 'Q');
        QVERIFY(editor->text().contains(QStringLiteral(" 30ZQ")));
    }

    // Left from the margin's discussion field, the room that comes back
    // gives the keyboard to that field again, so the next key lands there
    // and not in the draft; left from the draft, the draft has it.
    void theKeyboardComesBackToTheFieldThatHadIt_data()
    {
        QTest::addColumn<bool>("fromField");
        QTest::addColumn<bool>("bySend");
        QTest::newRow("the discussion field") << true << false;
        QTest::newRow("the draft") << false << false;
        // The button takes the keyboard as it is clicked, before the room
        // hears that it is left.
        QTest::newRow("the discussion field, by Send to critique") << true << true;
        QTest::newRow("the draft, by Send to critique") << false << true;
    }
    void theKeyboardComesBackToTheFieldThatHadIt()
    {
        QFETCH(bool, fromField);
        QFETCH(bool, bySend);
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"), essayText);
        std::unique_ptr<CompositionView> view = f.room(p);
        QVERIFY(activated(*view));
        auto *field = view->findChild<ConversationComposerField *>();
        if (fromField) {
            field->setFocus(Qt::MouseFocusReason);
            QTest::keyClicks(field, QStringLiteral("Is the ending too quick"));
        }
        // Taken before the room is left, so the last check can tell whether the question mark went
        // into the draft.
        const QString draft = view->findChild<CompositionEditorView *>()->toRawText();
        if (bySend) {
            auto *send = view->findChild<QAbstractButton *>(QStringLiteral("sendToCritique"));
            QVERIFY(send && send->isEnabled());
            QTest::mouseClick(send, Qt::LeftButton);
            // Confirms that the click did move the focus to the button. Without that, the rows
            // that leave by Send to critique would test the same thing as the others.
            QCOMPARE(QApplication::focusWidget(), send);
        }
        view->leave();
        view.reset();

        view = f.room(p);
        QVERIFY(activated(*view));
        field = view->findChild<ConversationComposerField *>();
        auto *editor = view->findChild<CompositionEditorView *>();
        QCOMPARE(QApplication::focusWidget(), fromField ? static_cast<QWidget *>(field) : editor);
        QTest::keyClick(view->windowHandle(), '?');
        QCOMPARE(field->toPlainText(), fromField ? QStringLiteral("Is the ending too quick?") : QString());
        // Works for both rows: coming from the field the draft must be unchanged, and coming from
        // the draft it must differ, since the question mark landed there.
        QCOMPARE(editor->toRawText() == draft, fromField);
    }

    // What was typed into the margin's discussion field and not sent is
    // there again when the room is made again, with the caret after it;
    // another prompt has its own.
    void theDiscussionFieldKeepsItsUnsentText()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"), essayText);
        Prompt *first = f.workspace().activePrompt();
        Prompt *second = f.prompt(&p, QStringLiteral("Write about the quay"), 1, Phase::composition);
        std::unique_ptr<CompositionView> view = f.room(p);
        auto *field = view->findChild<ConversationComposerField *>();
        QTest::keyClicks(field, QStringLiteral("Is the ending too quick?"));
        view->leave();
        // The field is destroyed here with its text, so what the second room shows has to come
        // from somewhere that outlives the view.
        view.reset();

        view = f.room(p);
        field = view->findChild<ConversationComposerField *>();
        QCOMPARE(field->toPlainText(), QStringLiteral("Is the ending too quick?"));
        QCOMPARE(field->textCursor().position(), field->toPlainText().size());
        f.workspace().setActivePrompt(second);
        drainEvents();
        // The field is the same widget now, not a new one, so switching prompts must empty it and
        // switching back must fill it again.
        QCOMPARE(field->toPlainText(), QString());
        f.workspace().setActivePrompt(first);
        drainEvents();
        QCOMPARE(field->toPlainText(), QStringLiteral("Is the ending too quick?"));
        QCOMPARE(field->textCursor().position(), field->toPlainText().size());
    }

    // Apply pressed by keyboard gives the draft the keyboard back with its
    // caret where the writer left it, before the revised paragraph or after
    // it: the next Return opens a paragraph there and leaves the revised one
    // whole.
    void applyByKeyboardLeavesTheCaretWhereItWas_data()
    {
        QTest::addColumn<bool>("atTheEnd");
        QTest::newRow("at the draft's start") << false;
        QTest::newRow("at the draft's end") << true;
    }
    void applyByKeyboardLeavesTheCaretWhereItWas()
    {
        QFETCH(bool, atTheEnd);
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"), essayText);
        std::unique_ptr<CompositionView> view = f.room(p);
        QVERIFY(activated(*view));
        CompositionViewModel &model = *view->viewModel();
        CompositionTurn *turn = proposeARevision(f, p, model);
        QVERIFY(turn);

        auto *editor = view->findChild<CompositionEditorView *>();
        editor->setFocus(Qt::OtherFocusReason);
        // The caret is put down while the draft has the focus, and applyByKeyboard() then takes
        // the focus away. So the position has to last through both the loss of focus and the
        // change of the text.
        editor->placeCaret(atTheEnd ? essayText.size() : 0);
        applyByKeyboard(*view, *turn);
        QVERIFY(turn->revisionApplied());
        QCOMPARE(QApplication::focusWidget(), editor);
        const QString revised = model.editorBuffer();
        // At the end the caret is expected at the new length, not at the old number: the revision
        // is shorter than what it replaces, and the old position would lie past the end of the
        // text.
        QCOMPARE(editor->textCursor().position(), atTheEnd ? revised.size() : 0);
        QTest::keyClick(editor, Qt::Key_Return);
        drainEvents();
        // The blank lines on both sides are the point. A Return that landed inside the revised
        // paragraph would break its sentence in two, and this text would not be found.
        QVERIFY2(model.editorBuffer().contains(QStringLiteral("\n\nMy father never said.\n\n")),
                 qPrintable(model.editorBuffer()));
    }

    // Apply puts the revision in the draft as one edit, and the keyboard
    // goes with it: Ctrl+Z right after takes it back.
    void undoRightAfterApplyTakesTheRevisionBack()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"), essayText);
        std::unique_ptr<CompositionView> view = f.room(p);
        QVERIFY(activated(*view));
        CompositionViewModel &model = *view->viewModel();
        CompositionTurn *turn = proposeARevision(f, p, model);
        QVERIFY(turn);

        applyByKeyboard(*view, *turn);
        QVERIFY(turn->revisionApplied());
        QVERIFY(model.editorBuffer().contains(QStringLiteral("My father never said.")));
        // The shortcut goes to the window, so it undoes the revision only if Apply has moved the
        // focus from its button to the draft. The whole text is then compared, which fails if one
        // undo takes back just part of the edit.
        QTest::keyClick(view->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        drainEvents();
        QCOMPARE(model.editorBuffer(), essayText);
    }

    // A blank piece takes the file; the academic-paper choice is applied
    // once the text is in.
    void aWordFileFillsABlankPiece()
    {
        RoomFixture f;
        // A school assignment with no text opens as an empty editor, where a personal essay would
        // start a first draft and leave no blank piece for the file.
        Project &p = f.piece(QStringLiteral("studentSchoolAssignment"));
        auto room = f.room(p);
        f.openWordFile(*room, QStringLiteral("features-libreoffice.docx"));
        auto *sheet = room->workbench()->importSheet();
        QVERIFY(sheet && sheet->isVisible());
        // The choice is held by the sheet's model until the file is opened; the project changes
        // its kind once the text has been placed.
        sheet->model().setAsAcademicPaper(true);
        sheet->findChild<PaintedButton *>(QStringLiteral("wordImportOpen"))->click();
        drainEvents();
        QVERIFY(!room->viewModel()->pendingWordImport());
        QVERIFY(!room->viewModel()->isEditorBufferBlank());
        QCOMPARE(p.writingTypeRaw(), QStringLiteral("academicPaper"));
        QCOMPARE(p.importedSourceFilename(), std::optional<QString>(QStringLiteral("features-libreoffice.docx")));
        QVERIFY(!room->workbench()->wordErrorAlert());
    }

    // A placement that is refused leaves the piece's kind as it was.
    void aRefusedPlacementKeepsTheKindOfPiece()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("studentSchoolAssignment"));
        auto room = f.room(p);
        f.openWordFile(*room, QStringLiteral("features-libreoffice.docx"));
        auto *sheet = room->workbench()->importSheet();
        QVERIFY(sheet);
        sheet->model().setAsAcademicPaper(true);
        // A review opens while the sheet is up: the room is busy.
        room->viewModel()->setReviewPhase(CompositionViewModel::ReviewPhase::reviewing());
        sheet->findChild<PaintedButton *>(QStringLiteral("wordImportOpen"))->click();
        drainEvents();
        // The academic choice was ticked, yet the kind is untouched: it is changed after the
        // placement succeeds, so a refusal needs nothing to be put back.
        QCOMPARE(p.writingTypeRaw(), QStringLiteral("studentSchoolAssignment"));
        QVERIFY(room->viewModel()->isEditorBufferBlank());
        QVERIFY(room->workbench()->wordErrorAlert());
        QCOMPARE(room->viewModel()->wordImportError(), QStringLiteral("The text couldn't be placed in this piece."));
        // The alert stands for the error in the view model, and pressing OK has to clear that
        // error as well as close the alert.
        room->workbench()->wordErrorAlert()->findChild<QAbstractButton *>(QStringLiteral("wordImportErrorOK"))->click();
        drainEvents();
        QVERIFY(!room->viewModel()->wordImportError());
    }

    // With text in the editor the file starts a new piece; this one stays.
    void aWordFileStartsANewPieceBesideText()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"), essayText);
        auto room = f.room(p);
        f.openWordFile(*room, QStringLiteral("features-libreoffice.docx"));
        auto *sheet = room->workbench()->importSheet();
        QVERIFY(sheet);
        sheet->model().setAsAcademicPaper(true);
        sheet->findChild<PaintedButton *>(QStringLiteral("wordImportOpenWithBrief"))->click();
        drainEvents();
        Project *active = f.workspace().activeProject();
        // The placement made another project active, so `p` and the active project part ways here.
        // The rest checks the new one through the workspace and the old one through its room.
        QVERIFY(active && active != &p);
        QCOMPARE(active->writingTypeRaw(), QStringLiteral("academicPaper"));
        QVERIFY(f.workspace().pendingCompositionOpening());
        QCOMPARE(f.workspace().pendingBriefSheetProjectID(), active->id());
        // The room in this test still belongs to the old piece. The imported text waits in the
        // workspace as a pending opening and must not turn up in this editor.
        QCOMPARE(room->viewModel()->editorBuffer(), essayText);
        QCOMPARE(p.writingTypeRaw(), QStringLiteral("personalEssay"));
    }

    void aFileThatIsNoWordFileIsSaid()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("studentSchoolAssignment"));
        auto room = f.room(p);
        f.openWordFile(*room, QStringLiteral("sample.html"));
        drainEvents();
        QVERIFY(room->workbench()->wordErrorAlert());
        // An error with some text is all that is asked for, so the wording can change without
        // breaking the test.
        QVERIFY(!room->viewModel()->wordImportError()->isEmpty());
        QVERIFY(!room->workbench()->importSheet());
    }

    void exportingFromTheMenuShowsItsReport()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"), essayText);
        auto room = f.room(p);
        QTemporaryDir out;
        // The save path lies in a temporary folder that is removed with everything in it when the
        // test ends, and it is given before the menu entry asks for it.
        f.chooser.answerSave(out.filePath(QStringLiteral("harbor.docx")));
        chooseFromMenu(*room, QStringLiteral("Export to Word…"));
        drainEvents();
        QVERIFY(QFileInfo::exists(out.filePath(QStringLiteral("harbor.docx"))));
        QVERIFY(room->workbench()->exportReportSheet());
        QVERIFY(room->workbench()->exportReportSheet()->isVisible());
    }

    // Leaving while a first draft is written stops it; shown again, the
    // room does not spin for a draft that nobody writes.
    void leavingMidGenerationLeavesNoSpinner()
    {
        RoomFixture f;
        // No text and no scripted reply: a personal essay begins drafting on entry, and this
        // leaves it in the generating phase when the room is left.
        Project &p = f.piece(QStringLiteral("personalEssay"));
        auto room = f.room(p);
        EditorPane *pane = room->findChild<EditorPane *>();
        QCOMPARE(room->viewModel()->phase().kind, CompositionViewModel::Phase::Kind::generating);
        QVERIFY(pane->isSpinning());
        room->leave();
        room->hide();
        drainEvents();
        // Shown again without appeared(), so nothing starts a new draft. What the pane shows is
        // what leave() left behind: a failed state with a message, not a spinner.
        room->show();
        drainEvents();
        QVERIFY(!pane->isSpinning());
        QCOMPARE(pane->stateName(), QStringLiteral("failed"));
        QCOMPARE(pane->failureView()->message(), QStringLiteral("Drafting was interrupted — try again."));
    }

    // A pasted text of 1,001 paragraphs is refused, the room's draft-wide
    // actions stop, and the text is in Versions after a quit and a reopen.
    void aRefusedTextIsKeptThroughAQuit()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"), essayText);
        // Reopening the store makes the old Project pointer useless, so the piece is found again
        // by its id.
        const QUuid pieceID = p.id();
        const QString pasted = lines(1001);
        {
            auto room = f.room(p);
            auto *editor = room->findChild<CompositionEditorView *>();
            editor->setFocus();
            // With everything selected the paste replaces the essay, so the buffer is exactly the
            // 1,001 pasted paragraphs. The search through the drafts at the end relies on that, as
            // it compares whole texts.
            editor->selectAll();
            QApplication::clipboard()->setText(pasted);
            editor->paste();
            drainEvents();
            CompositionViewModel &model = *room->viewModel();
            QVERIFY(model.commitError());
            QVERIFY(model.commitError()->startsWith(QStringLiteral("Draft looks corrupted (1001 paragraphs)")));
            EditorPane *pane = room->findChild<EditorPane *>();
            QVERIFY(pane->visibleBands().contains(QStringLiteral("commitBand")));
            // A text refused as corrupted cannot be kept by pressing "Keep it". That button is for
            // the growth refusal, which pictures() shows.
            QVERIFY(room->findChild<QWidget *>(QStringLiteral("keepRefusedEdit"))->isHidden());

            QMenu *menu = room->workbench()->header()->buildMenu();
            // While an edit is refused, the editor and the stored draft differ. A version saved or
            // a draft sent on now would not hold what the writer sees, so these entries and Send
            // to critique are off and their tooltips say why.
            for (const QString &title : {QStringLiteral("Save as version"), QStringLiteral("Start new version")}) {
                QAction *action = menuAction(menu, title);
                QVERIFY(action && !action->isEnabled());
                QCOMPARE(action->toolTip(), QStringLiteral("Resolve the unsaved edit first"));
            }
            delete menu;
            QAbstractButton *send = room->workbench()->header()->sendToCritiqueButton();
            QVERIFY(!send->isEnabled());
            QCOMPARE(send->toolTip(), QStringLiteral("Resolve the unsaved edit first"));
            // Quitting: the room is left before the last save.
            room->leave();
        }
        // The room is gone by now, as its block has closed, so no view is left on the store that
        // is being closed and opened again.
        f.reopen();
        Project *reopened = f.context().object<Project>(pieceID);
        QVERIFY(reopened);
        bool kept = false;
        // The versions are searched for one that holds the pasted text in full; its number and its
        // place in the list do not matter.
        for (const Draft *draft : reopened->liveDrafts())
            kept = kept || draft->body() == pasted;
        QVERIFY(kept);
    }

    // A crash loses at most the last 0.3 s of typing.
    void aKilledRoomKeepsItsTyping()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("scrivet.store"));
        {
            // The block closes this store before the child process opens the same file.
            ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()));
            auto opened =
                ScrivetStore::open(path, folder.filePath(QStringLiteral("backups")), FileManager(folder.path()), clock);
            QVERIFY(std::holds_alternative<std::unique_ptr<store::Context>>(opened));
            store::Context &context = *std::get<std::unique_ptr<store::Context>>(opened);
            auto *piece = context.insert(std::make_unique<Project>(QStringLiteral("Typed"), QString(), std::nullopt,
                                                                   std::nullopt, Phase::composition, clock));
            // An empty school assignment opens with a blank editor. With an empty personal essay
            // the child would start a first draft instead of taking keys.
            piece->writingTypeRaw.set(QStringLiteral("studentSchoolAssignment"));
            QVERIFY(context.save());
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // main() looks for this variable and runs the typist instead of the tests; its value is
        // the store to open. The offscreen platform lets the child run without a display.
        environment.insert(QStringLiteral("SCRIVET_ROOM_TYPIST"), path);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        // Keeps log output on stderr out of the lines that are parsed below.
        child.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer clock;
        QList<std::pair<int, qint64>> reports;
        QString partial;
        connect(&child, &QProcess::readyReadStandardOutput, this, [&] {
            // The time is taken as the line arrives, on the parent's clock, so it is never earlier
            // than the keystroke. A count stamped before the cut-off was therefore typed before it
            // too.
            const qint64 now = clock.elapsed();
            partial += QString::fromUtf8(child.readAllStandardOutput());
            // One read can bring several lines or part of one. With "typed 7\ntyp" the 7 is
            // reported and "typ" waits for the rest.
            while (partial.contains(QLatin1Char('\n'))) {
                const qsizetype end = partial.indexOf(QLatin1Char('\n'));
                const QString line = partial.left(end);
                partial.remove(0, end + 1);
                if (line.startsWith(QStringLiteral("typed ")))
                    reports.append({line.mid(6).toInt(), now});
            }
        });
        clock.start();
        // The folder's test program runs this class when named first.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("room")});
        QVERIFY(child.waitForStarted());
        // At one key every 20 ms, 120 keys take about two and a half seconds, which leaves many of
        // them well before the 0.3 s that may be lost.
        QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty() && reports.last().first >= 120, 30000);
        child.readAllStandardOutput();
        // Read before the signal is sent, so the time the process takes to die does not push the
        // cut-off later and make the test ask for more than was promised.
        const qint64 killedAt = clock.elapsed();
        ::kill(pid_t(child.processId()), SIGKILL);
        // SIGKILL cannot be caught, so the child gets no chance to save on its way out. Waiting
        // for it to end makes sure it no longer has the store open when the parent opens it.
        QVERIFY(child.waitForFinished(5000));

        int owed = 0;
        for (const auto &[count, at] : std::as_const(reports)) {
            // With the kill at 2,600 ms, the reports that arrived before 2,300 ms count, and the
            // highest of them is what the store owes.
            if (at < killedAt - 300)
                owed = std::max(owed, count);
        }
        // Guards the test itself: with next to nothing owed, the comparison at the end would pass
        // even if nothing had been stored.
        QVERIFY(owed > 50);
        store::StoreError error;
        std::unique_ptr<store::Context> context = store::Context::open(path, &error);
        QVERIFY(context);
        QString stored;
        for (Paragraph *paragraph : context->fetch<Paragraph>())
            stored += paragraph->content();
        const QString withoutSpaces = QString(stored).remove(QLatin1Char(' '));
        // Characters typed: five letters, then a space, over and over.
        const int letters = owed - owed / 6;
        // For 100 owed keys, 100 / 6 gives 16 spaces, which leaves 84 letters. More may be stored,
        // since some of the last 0.3 s can have been saved as well, so the count is a lower limit.
        QVERIFY2(withoutSpaces.size() >= letters,
                 qPrintable(QStringLiteral("%1 letters stored, %2 owed").arg(withoutSpaces.size()).arg(letters)));
    }

    // The pills: the outline jumps and fades, a hit is highlighted where it
    // stands, the paper check's popover opens on a fresh check.
    void thePillsAskForHighlights()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("academicPaper"), academicText);
        auto room = f.room(p);
        CompositionViewModel &model = *room->viewModel();
        // A delay of 0 asks for the analysis now instead of after a pause in typing. Its results
        // still come later, which is why both are waited for.
        model.scheduleAnalysisRefresh(0);
        model.refreshPaperCheck();
        QTRY_VERIFY(model.paperCheck() && model.aiTells());
        // The room opens at the draft's end; before the first heading the
        // button names the outline itself.
        room->findChild<CompositionEditorView *>()->placeCaret(0);
        drainEvents();
        auto *header = room->findChild<EditorHeader *>();
        OutlineNavigatorButton *outline = header->outlineButton();
        QVERIFY(outline->isVisibleTo(room.get()));
        QCOMPARE(outline->titleText(), QStringLiteral("Outline"));
        QTest::keyClick(room->findChild<CompositionEditorView *>(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(outline->showingOutline());
        // A copy, taken before the row is chosen, so the highlight can still be held against it
        // after the outline has closed. The last row is the last heading, Discussion, far from the
        // caret at the start.
        const OutlineNavigator::Row target = outline->model().rows().back();
        outline->model().selectRow(target);
        QVERIFY(!outline->showingOutline());
        QVERIFY(model.editorHighlight());
        QCOMPARE(model.editorHighlight()->paragraphIndex, target.paragraph);
        QVERIFY(model.editorHighlight()->fades);
        EditorPane *pane = room->findChild<EditorPane *>();
        QVERIFY(pane->editorController().paintedHighlight());

        // The second "delve" is highlighted, not the first.
        AITellsPill *tells = header->aiTellsPill();
        QVERIFY(tells->isVisibleTo(room.get()));
        tells->openPopover();
        QVERIFY(tells->showing());
        QVERIFY(tells->label()->isOpen());
        AITells::Hit second;
        int delves = 0;
        // The right side of && runs only for hits that match, so delves counts the delves alone
        // and `second` is set on the second one. The check for exactly 2 below also proves that it
        // was filled.
        for (const AITells::Hit &hit : model.aiTells()->hits) {
            if (hit.matched.compare(QStringLiteral("delve"), Qt::CaseInsensitive) == 0 && ++delves == 2)
                second = hit;
        }
        QCOMPARE(delves, 2);
        tells->chooseHit(second);
        QVERIFY(!tells->showing());
        // The quoted word is the same for both hits; the offset is what tells them apart.
        QCOMPARE(model.editorHighlight()->quoteOffset, qsizetype(second.offset));
        const std::optional<TextRange> painted = pane->editorController().paintedHighlight();
        QVERIFY(painted);
        QCOMPARE(model.editorBuffer().mid(painted->location, painted->length), second.matched);
        // The first delve stands above the Findings heading and the second below it, so a
        // highlight on the wrong one fails here although its text is equal.
        QVERIFY(painted->location > model.editorBuffer().indexOf(QStringLiteral("Findings")));

        PaperCheckPill *check = header->paperCheckPill();
        QCOMPARE(check->label()->segments().first().text, QStringLiteral("67 words"));
        check->openCheck();
        QVERIFY(check->showingCheck());
        QVERIFY(check->label()->isOpen());
        check->popover()->close();
        // The pill's label follows its popover, so it must go back to its closed look when the
        // popover is closed from outside and not by the pill.
        QVERIFY(!check->label()->isOpen());
    }

    // Every stop of a pill's popover shows where the keyboard is: the
    // outline's rows, and the AI tells' and the paper check's pages, which
    // scroll.
    void everyStopOfAPillsPopoverShowsTheFocus_data()
    {
        // The second column names a stop that must turn up in the walk, so a popover that takes no
        // keyboard focus cannot pass with an empty list.
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("named");
        QTest::newRow("the outline") << QStringLiteral("outline") << QStringLiteral("outlineRow1");
        QTest::newRow("the AI tells") << QStringLiteral("tells") << QStringLiteral("QScrollArea");
        QTest::newRow("the paper check") << QStringLiteral("check") << QStringLiteral("QScrollArea");
    }
    void everyStopOfAPillsPopoverShowsTheFocus()
    {
        QFETCH(QString, pill);
        QFETCH(QString, named);
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("academicPaper"), academicText);
        auto room = f.room(p);
        CompositionViewModel &model = *room->viewModel();
        model.scheduleAnalysisRefresh(0);
        model.refreshPaperCheck();
        QTRY_VERIFY(model.paperCheck() && model.aiTells());
        QVERIFY(activated(*room));
        auto *header = room->findChild<EditorHeader *>();
        Popover *popover = nullptr;
        if (pill == u"outline") {
            // The outline is opened with the keyboard, as a writer who needs to see the focus
            // would do; the other two are opened through their own calls. All three end with a
            // popover to walk through.
            header->outlineButton()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(header->outlineButton(), Qt::Key_Space);
            popover = header->outlineButton()->popover();
        } else if (pill == u"tells") {
            header->aiTellsPill()->openPopover();
            popover = header->aiTellsPill()->popover();
        } else {
            header->paperCheckPill()->openCheck();
            popover = header->paperCheckPill()->popover();
        }
        QVERIFY(popover && popover->isVisible());
        drainEvents();
        // The walk is made in the popover, not in the room, whose own stops have their own test
        // below.
        const QList<TabStop> stops = walkTabCycle(popover);
        const QStringList names = stopNames(stops);
        QVERIFY2(names.contains(named), qPrintable(names.join(u", ")));
        const QStringList unseen = stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", "))));
        popover->close();
    }

    // Every stop of the room's Tab cycle shows where the keyboard is, the
    // queued item's Remove among them, with an item queued and with it
    // ticked (the selection bar's buttons), and on a draft with a version
    // and a reading in the margin (its versions link and "Re-run
    // critique"). The draft takes tabs, so the walk starts at the stop after
    // it and ends at it.
    void everyStopShowsTheFocus_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("read");
        QTest::newRow("an item queued") << false << false;
        QTest::newRow("the item ticked") << true << false;
        QTest::newRow("a version read in the margin") << false << true;
    }
    void everyStopShowsTheFocus()
    {
        QFETCH(bool, ticked);
        QFETCH(bool, read);
        const int flashTime = QApplication::cursorFlashTime();
        // Zero stops the caret blinking, so whether a focused text field shows its caret does not
        // depend on the moment it is looked at. The setting is for the whole application, hence
        // the guard that puts the old value back.
        QApplication::setCursorFlashTime(0);
        const auto restoreFlash = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"), essayText);
        // The draft, the finding and the remembered tab all go in before the room is made, so it
        // opens with its margin on the critique.
        if (read) {
            f.draft(&p, f.workspace().activePrompt()->id(), 1, 5);
            CritiqueFinding::Observation observation;
            observation.number = 1;
            observation.category = FindingCategory::structural;
            observation.paragraphAnchor = 1;
            observation.summary = QStringLiteral("The father's silence carries the piece.");
            auto *finding = f.context().insert(
                std::make_unique<CritiqueFinding>(QUuid::createUuid(), observation, f.clock().now()));
            finding->project.set(&p);
            QVERIFY(f.context().save());
            f.tabs.remember(p.id(), CompositionMarginTab::critique);
        }
        auto room = f.room(p);
        CompositionViewModel &model = *room->viewModel();
        // The passage is quoted word for word from the essay's first paragraph, and queuing it
        // must succeed, because the tray and its buttons are among the stops asked for below.
        QVERIFY(CompositionMargin::queuePassage(model, QStringLiteral("stood on the quay"), QStringLiteral("Flat?")));
        if (ticked)
            model.toggleQueueSelection(*model.discussionQueue().first());
        drainEvents();
        QVERIFY(activated(*room));
        // The editor takes Tab as a character, so a walk cannot start from it by pressing Tab. The
        // focus is set by hand on the stop that would come next.
        QWidget *first = tabStopAfter(room->findChild<CompositionEditorView *>());
        first->setFocus(Qt::TabFocusReason);
        QList<TabStop> stops = walkTabCycle(room.get());
        // The walk lists the stops it comes to, not the one it sets out from, so the first is put
        // in by hand. The walk then ends at the editor, which is as far as Tab goes.
        stops.prepend({first, first->objectName(), showsItsFocus(first)});
        QCOMPARE(stops.last().name, QStringLiteral("compositionEditor"));
        const QList<const char *> named = read
            ? QList<const char *>{"versionButton", "runInlineCritiqueButton"}
            : QList<const char *>{"makeItFinal", "queueTrayHeader", "queueItemRemoveButton", "writeWithMeInfoButton"};
        // The failure message is the name itself, so a missing stop can be read straight from the
        // test's output.
        for (const char *name : named)
            QVERIFY2(std::any_of(stops.cbegin(), stops.cend(),
                                 [name](const TabStop &stop) { return stop.name == QLatin1String(name); }),
                     name);
        const QStringList unseen = stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", "))));
    }

    // A queued item's controls stand in the Tab order where they stand on
    // screen: after the tray's header and its list, the tick, Remove and
    // Discuss in a row, then the conversation under the tray, though the card
    // came after the rest of the room.
    void theQueuedItemFollowsTheScreenInTheTabOrder()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"), essayText);
        auto room = f.room(p);
        CompositionViewModel &model = *room->viewModel();
        // Queued after the room is built, so the card's widgets are newer than everything around
        // them. Left in the order they were made, they would come last in the Tab chain.
        QVERIFY(CompositionMargin::queuePassage(model, QStringLiteral("stood on the quay"), QString()));
        drainEvents();
        QVERIFY(activated(*room));
        room->findChild<QWidget *>(QStringLiteral("queueTrayHeader"))->setFocus(Qt::TabFocusReason);
        const QStringList names = stopNames(walkTabCycle(room.get()));
        const QString walk = names.join(QStringLiteral(", "));
        // Gives -1 for a stop that is not in the walk, so a missing control fails the comparisons
        // below just as a misplaced one does.
        const auto at = [&names](const char *name) { return names.indexOf(QLatin1String(name)); };
        QVERIFY2(names.startsWith(QStringLiteral("queueTrayList")), qPrintable(walk));
        // The walk starts from the tray's header, which is not in the list itself, so the tray's
        // list is 0 and the card's three controls follow as 1, 2 and 3.
        QCOMPARE(at("queueItemCheckBox"), 1);
        QCOMPARE(at("queueItemRemoveButton"), 2);
        QCOMPARE(at("queueItemDiscussButton"), 3);
        QCOMPARE(at("conversationArea"), 4);
    }

    // "Make it final" gives way to the badge and the final line.
    void makingItFinalShowsTheBadge()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"), essayText);
        auto room = f.room(p);
        auto *header = room->findChild<EditorHeader *>();
        auto *button = room->findChild<QAbstractButton *>(QStringLiteral("makeItFinal"));
        QVERIFY(button);
        QCOMPARE(header->metaTexts().first(), QStringLiteral("Personal Essay"));
        QVERIFY(header->metaTexts().contains(QStringLiteral("60 words")));
        button->click();
        drainEvents();
        QVERIFY(room->viewModel()->currentDraftFinalizedAt());
        // Polled, as the badge need not be there as soon as the click has been handled. The button
        // found above is not used again after this.
        QTRY_VERIFY(room->findChild<QAbstractButton *>(QStringLiteral("finalBadge")));
        // The date itself is left out of the check, which holds for whatever day the fixture's
        // clock gives.
        QVERIFY(header->finalLineText().startsWith(QStringLiteral("Final on ")));
        QVERIFY(header->metaTexts().contains(QStringLiteral("v1")));
    }

    // Typing repaints the text alone: not the widgets under the editor, and
    // not the header while nothing it shows changes, the commit included. A
    // new word changes the count in the same label.
    void typingRepaintsTheTextAlone()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"), essayText);
        auto room = f.room(p);
        auto *header = room->findChild<EditorHeader *>();
        auto *editor = room->findChild<CompositionEditorView *>();
        // Held through a QPointer, so a label that was deleted and replaced reads as null instead
        // of dangling. The comparisons below show that the count changes in the same widget.
        const QPointer<QLabel> words = header->findChild<QLabel *>(QStringLiteral("metaWords"));
        QVERIFY(words);
        QCOMPARE(words->text(), QStringLiteral("60 words"));
        // Between "bo" and "at", so the letters typed next make one long word and the count stays
        // at 60. At the edge of a word this would work too, but a key typed after a space would
        // start a new one and repaint the header.
        editor->placeCaret(essayText.indexOf(QStringLiteral("boat")) + 2);
        drainEvents();

        // Made after the events are drained, so the paints from opening the room and moving the
        // caret are not counted.
        const PaintCounter headerPaints(header, true);
        const PaintCounter textPaints(editor->viewport(), false);
        const PaintCounter underEditorPaints(workbench(*room), false);
        for (int i = 0; i < 50; ++i) {
            QTest::keyClick(editor, 'o');
            // Drained after each key, because paints of several keys could otherwise be merged
            // into one and a needless repaint could hide among them.
            drainEvents();
        }
        // The commit is made by hand while the counters run, so saving is covered by the zero that
        // the header must show.
        room->viewModel()->commitEditorBuffer();
        drainEvents();
        QCOMPARE(headerPaints.count(), 0);
        QCOMPARE(underEditorPaints.count(), 0);
        // Proves that the keys did reach the editor and the counters do count; two zeros alone
        // could also mean that nothing happened.
        QVERIFY(textPaints.count() > 0);
        QCOMPARE(header->findChild<QLabel *>(QStringLiteral("metaWords")), words.data());

        // Typed in the middle of the stretched word, the space splits it: "booo…o" stays in front
        // and "greyat" follows. One word has become two, so 60 turns into 61.
        QTest::keyClicks(editor, QStringLiteral(" grey"));
        room->viewModel()->commitEditorBuffer();
        drainEvents();
        QCOMPARE(header->findChild<QLabel *>(QStringLiteral("metaWords")), words.data());
        QCOMPARE(words->text(), QStringLiteral("61 words"));
    }

    void pictures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1440") << roomWindowSize;
        QTest::newRow("1080") << narrow;
    }
    void pictures()
    {
        QFETCH(QSize, size);
        // The width goes into the picture's name, as in "composition-menu-1440", so the second row
        // does not write over the pictures of the first.
        const QString suffix = QStringLiteral("-%1").arg(size.width());
        {
            RoomFixture f;
            Project &p = f.piece(QStringLiteral("academicPaper"), academicText);
            p.wordLimit.set(600);
            auto room = f.room(p, size);
            CompositionViewModel &model = *room->viewModel();
            model.scheduleAnalysisRefresh(0);
            model.refreshPaperCheck();
            QTRY_VERIFY(model.paperCheck() && model.aiTells());
            model.updateActiveParagraph(60);
            QTest::qWait(200);
            QVERIFY(windowScreenshot(room.get(), size, QStringLiteral("composition-academic") + suffix));
            auto *header = room->findChild<EditorHeader *>();
            header->outlineButton()->toggleOutline();
            drainEvents();
            QVERIFY(windowScreenshot(room.get(), size, QStringLiteral("composition-outline") + suffix,
                                     {header->outlineButton()->popover()}));
            // Each popover is closed before the next one opens, so it does not stand in the
            // following picture or keep the keyboard.
            header->outlineButton()->toggleOutline();
            header->paperCheckPill()->openCheck();
            drainEvents();
            QVERIFY(windowScreenshot(room.get(), size, QStringLiteral("composition-paper-check") + suffix,
                                     {header->paperCheckPill()->popover()}));
            header->paperCheckPill()->popover()->close();
            header->aiTellsPill()->openPopover();
            drainEvents();
            QVERIFY(windowScreenshot(room.get(), size, QStringLiteral("composition-ai-tells") + suffix,
                                     {header->aiTellsPill()->popover()}));
            header->aiTellsPill()->popover()->close();

            QMenu *menu = room->workbench()->header()->buildMenu();
            menu->popup(room->workbench()->header()->menuButton()->mapToGlobal(QPoint(0, 26)));
            drainEvents();
            QVERIFY(windowScreenshot(room.get(), size, QStringLiteral("composition-menu") + suffix, {menu}));
            delete menu;
        }
        {
            RoomFixture f;
            Project &p = f.piece(QStringLiteral("personalEssay"), essayText);
            auto room = f.room(p, size);
            CompositionViewModel &model = *room->viewModel();
            model.scheduleAnalysisRefresh(0);
            QTRY_VERIFY(model.aiTells());
            const Prompt *prompt = f.workspace().activePrompt();
            // The notice names the piece and the prompt it belongs to, so it is given the ids of
            // those open in the room; the band checked below depends on it.
            f.workspace().setPendingRestoreNotice(RestoreNotice{2, 3, p.id(), prompt->id()});
            // After the restore's reload, which reads the pins afresh.
            model.setFlaggedParagraphs({1});
            QTest::qWait(200);
            QVERIFY(room->findChild<EditorPane *>()->visibleBands().contains(QStringLiteral("restoredBand")));
            const QList<QWidget *> flagged = room->findChild<CompositionEditorView *>()->flaggedMarkers();
            QCOMPARE(room->findChild<CompositionEditorView *>()->flaggedParagraphs(), QSet<int>{1});
            QCOMPARE(flagged.size(), 1);
            QVERIFY(flagged.first()->isVisible());
            QVERIFY(windowScreenshot(room.get(), size, QStringLiteral("composition-essay-restored") + suffix));
            // Cleared, so the band about the restored version is not in the pictures that follow.
            f.workspace().setPendingRestoreNotice(std::nullopt);

            // The growth refusal, with "Keep it".
            model.setAllowGrowthOnce(false);
            // Three paragraphs grow to 43 and 60 words to 340. With the one-time permission
            // switched off above, the commit refuses this growth but offers to keep it, unlike the
            // 1,001 paragraphs that come next.
            model.setEditorBuffer(essayText + QStringLiteral("\n\n") + lines(40, QStringLiteral("Pasted")));
            model.commitEditorBuffer();
            drainEvents();
            QVERIFY(model.canKeepRefusedEdit());
            QVERIFY(!room->findChild<QWidget *>(QStringLiteral("keepRefusedEdit"))->isHidden());
            QVERIFY(windowScreenshot(room.get(), size, QStringLiteral("composition-refused-growth") + suffix));
            model.setEditorBuffer(lines(1001));
            model.commitEditorBuffer();
            drainEvents();
            QVERIFY(windowScreenshot(room.get(), size, QStringLiteral("composition-refused-corrupt") + suffix));

            // The phase is set directly, so the waiting and failed states can be pictured without
            // a request and without timing.
            model.setPhase(CompositionViewModel::Phase::generating());
            drainEvents();
            QVERIFY(windowScreenshot(room.get(), size, QStringLiteral("composition-waiting") + suffix));
            model.setPhase(
                CompositionViewModel::Phase::failed(QStringLiteral("Drafting was interrupted — try again.")));
            drainEvents();
            QVERIFY(windowScreenshot(room.get(), size, QStringLiteral("composition-failed") + suffix));
        }
    }
};

// One program plays both parts of the kill test. The variable is looked at before anything else,
// as a child that ran the tests instead would reach the kill test and start a child of its own.
SCRIVET_TEST_MAIN(argc, argv)
{
    if (qEnvironmentVariableIsSet("SCRIVET_ROOM_TYPIST")) {
        QApplication app(argc, argv);
        return typeUntilKilled(qEnvironmentVariable("SCRIVET_ROOM_TYPIST"));
    }
    QApplication app(argc, argv);
    TestRoom test;
    // The result is the number of failed tests, so the program ends with 0 when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_room.moc"
