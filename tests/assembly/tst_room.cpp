// The Assembly room's screen against the fake Messages API: its states at
// the window's size, the widgets the writer uses, and the scaffold kept
// through failed reshuffles.

#include "ScreenFixture.h"
#include "Screenshot.h"
#include "TabCycle.h"
#include "assembly/AssemblyChatPane.h"
#include "assembly/AssemblyHeader.h"
#include "assembly/AssemblyView.h"
#include "assembly/BlockHoverContainer.h"
#include "assembly/ConceptBriefSheet.h"
#include "assembly/ScaffoldPane.h"
#include "assembly/WriteHereBlockView.h"
#include "assembly/core/AssemblyViewModel.h"
#include "design/AlertSheet.h"
#include "design/LongText.h"
#include "model/conversation/InterviewTurn.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/PromptScoped.h"
#include "shell/parts/ScaffoldingToggle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// One size serves for laying out the room, for its screenshots and for centring the confirmation
// sheet, so the three agree.
const QSize windowSize(1440, 900);
using RoomPhase = AssemblyViewModel::Phase;

// Searches all descendants for a widget of type T with this object name, and gives null if there
// is none, so the type asked for is part of the check. Where several share a name, as the two
// writeHereBlock widgets do, it gives the first it comes to.
template <typename T = QAbstractButton>
T *find(QWidget *root, const QString &name)
{
    return root->findChild<T *>(name);
}

// The model's reply, with its blocks in the same order of kinds as RoomFixture::scaffold():
// prompt, fragment, place to write, prompt, place to write. The reshuffle tests rely on that
// match, since index 2 is a place to write both before and after. The fragment repeats the words
// of the turn whose id it carries, so it quotes something that is really stored.
QString builtScaffold(const QUuid &sourceTurn)
{
    return QStringLiteral(
               "<block kind=\"prompt\" header=\"Opening\">Start on the dock at dawn: what did your hands do before you "
               "knew what the day would ask?</block>\n"
               "<block kind=\"fragment\" turn-id=\"%1\" source=\"Discovery, turn 2\">Diesel and wet rope. He'd let me "
               "coil the "
               "lines.</block>\n"
               "<block kind=\"writeHere\" hint=\"Describe the first morning you coiled the lines alone.\"></block>\n"
               "<block kind=\"prompt\" header=\"The turn\">Now the day it went wrong. Don't explain it yet: show the "
               "knot.</block>\n"
               "<block kind=\"writeHere\" hint=\"What did he say, and what didn't he?\"></block>")
        .arg(sourceTurn.toString(QUuid::WithoutBraces).toUpper());
}

// One piece with two prompts, both in the assembly phase and the first one active. A test fills in
// blocks, turns and notes, queues the server's replies and then opens the room. Tests declare the
// fixture before the view, so the view is destroyed while the records and the server still exist.
class RoomFixture : public ScreenFixture {
public:
    RoomFixture()
    {
        piece = project(QStringLiteral("My father's boat"), 1, Phase::assembly);
        piece->seedText.set(QStringLiteral("Describe a place that shaped you, and what it asked of you."));
        piece->writingTypeRaw.set(QStringLiteral("personalEssay"));
        first = prompt(piece, QStringLiteral("A place that shaped you"), 0, Phase::assembly);
        second = prompt(piece, QStringLiteral("Why this program"), 1, Phase::assembly);
        context().save();
        workspace().setActiveProject(piece);
        workspace().setActivePrompt(first);
        // Blocks, turns and notes that a test adds from here on are stamped with this moment,
        // until the test moves the clock itself.
        clock().set(at(1, 120));
    }

    // Adds one block without saving, so the caller has to save. The hint is filled in just for a
    // place to write and the source just for a fragment; the other kinds get neither. Without a
    // prompt argument the block belongs to the first prompt.
    AssemblyBlock *block(AssemblyBlockKind kind, const QString &content, qint64 orderIndex,
                         std::optional<QString> header = std::nullopt, const Prompt *prompt = nullptr)
    {
        const Prompt *owner = prompt ? prompt : first;
        auto *record = context().insert(std::make_unique<AssemblyBlock>(
            AssemblyBlock::Content{kind, content, header,
                                   kind == AssemblyBlockKind::writeHere
                                       ? std::optional(QStringLiteral("Describe the first morning alone."))
                                       : std::nullopt,
                                   kind == AssemblyBlockKind::fragment ? std::optional(QStringLiteral("Turn 2"))
                                                                       : std::nullopt,
                                   std::nullopt},
            orderIndex, owner->id(), clock()));
        // The link to the piece is set apart from the insert. recordsOfFirst() starts from the
        // piece's own blocks, so a record without this link would be missing from stored().
        record->project.set(piece);
        return record;
    }

    // A written scaffold of five blocks.
    void scaffold()
    {
        block(AssemblyBlockKind::prompt,
              QStringLiteral("Start on the dock at dawn: what did your hands do before you knew what the day "
                             "would ask?"),
              0, QStringLiteral("Opening"));
        block(AssemblyBlockKind::fragment, QStringLiteral("Diesel and wet rope. He'd let me coil the lines."), 1);
        // Fourteen words, which is where the "14 words" in the counts line comes from: the other
        // place to write is empty, and prompts and fragments add nothing.
        block(AssemblyBlockKind::writeHere,
              QStringLiteral("The first time I coiled them alone the rope fought me the whole way."), 2);
        block(AssemblyBlockKind::prompt, QStringLiteral("Now the day it went wrong. Show the knot."), 3,
              QStringLiteral("The turn"));
        block(AssemblyBlockKind::writeHere, QString(), 4);
        context().save();
    }

    // Adds a turn without saving. The order index comes from the whole piece and not from the
    // prompt, so the turns of both prompts share one sequence.
    void turn(InterviewSpeaker speaker, const QString &text, const Prompt *prompt)
    {
        auto *t = context().insert(std::make_unique<InterviewTurn>(speaker, text, InterviewTurn::nextOrderIndex(*piece),
                                                                   prompt->id(), clock()));
        t->project.set(piece);
    }

    // Adds a note without saving. The kind follows the pin: a pinned note is the writer's, an
    // unpinned one the mentor's. The dimension may be absent.
    void note(const QString &text, std::optional<CoverageDimension> dimension, bool pinned)
    {
        WorkingNote::Material material;
        material.text = text;
        material.dimension = dimension;
        material.pinned = pinned;
        material.kind = pinned ? WorkingNote::Kind::writerPinned : WorkingNote::Kind::mentorExtracted;
        context().insert(std::make_unique<WorkingNote>(material, clock()))->project.set(piece);
    }

    // Opens the room and lets the pending events run. With no blocks stored for the active prompt,
    // opening starts a build at once, so records and queued replies for that build have to be in
    // place before this is called.
    std::unique_ptr<AssemblyView> room()
    {
        auto view = std::make_unique<AssemblyView>(screenContext(), *piece);
        view->resize(windowSize);
        view->show();
        view->appeared();
        drainEvents();
        return view;
    }

    // The model's scaffold, quoting a writer's turn stored now (before the
    // room loads its turns).
    QString built()
    {
        // The turn is stored once and its id kept, so a second call returns the same reply and
        // adds no second turn.
        if (!sourceTurn) {
            auto *t = context().insert(std::make_unique<InterviewTurn>(
                InterviewSpeaker::writer, QStringLiteral("Diesel and wet rope. He'd let me coil the lines."),
                InterviewTurn::nextOrderIndex(*piece), first->id(), clock()));
            t->project.set(piece);
            context().save();
            sourceTurn = t->id();
        }
        return builtScaffold(*sourceTurn);
    }

    // Waits up to ten seconds for the build to end. Success and failure both count as an end, and
    // it returns true at once if no build is running, so callers check the phase or the stored
    // blocks afterwards.
    bool awaitBuild(AssemblyView &view)
    {
        return QTest::qWaitFor([&] { return !view.viewModel()->isBuilding(); }, 10000);
    }

    // Queues the same error four times, so that calls repeated after the first failure meet it
    // too. The number matters: an error left in the queue would be met by the next build, ahead of
    // a good reply queued later.
    void overloaded()
    {
        for (int attempt = 0; attempt < 4; ++attempt)
            llm.server.enqueue(
                ScriptedReply::error(529, QStringLiteral("overloaded_error"), QStringLiteral("Overloaded")));
    }

    // The first prompt's blocks in order.
    QList<AssemblyBlock *> recordsOfFirst()
    {
        // The piece holds the blocks of both prompts, so they are narrowed to the first prompt and
        // then put in order, without relying on the order in which the piece lists them.
        QList<AssemblyBlock *> blocks = recordsOfPrompt(piece->assemblyBlocks(), first->id());
        std::stable_sort(blocks.begin(), blocks.end(), [](const AssemblyBlock *a, const AssemblyBlock *b) {
            return a->orderIndex() < b->orderIndex();
        });
        return blocks;
    }

    // Gives the records, not the widgets, as kind and content joined by a colon, for example
    // "writeHere:The rope fought me." A position in the list is the block's place in the scaffold.
    QStringList stored()
    {
        QStringList out;
        for (const AssemblyBlock *b : recordsOfFirst())
            out.append(b->kindRaw() + u':' + b->content());
        return out;
    }

    // These point at records that the context owns; the fixture does not delete them.
    Project *piece = nullptr;
    Prompt *first = nullptr;
    Prompt *second = nullptr;
    // Empty until built() has stored the turn.
    std::optional<QUuid> sourceTurn;
};

// Sends the enter event straight to the widget and leaves the real cursor where it is. sendEvent()
// delivers before it returns, so a test can look at the delete button right after.
void hover(QWidget *widget)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(widget, &enter);
}

// The counterpart of hover(). The tests wait for the delete button to go after this, and do not
// expect it to be hidden at once.
void unhover(QWidget *widget)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
}

} // namespace

// Each test makes its own fixture, so no records, replies or requests carry over from one test to
// the next.
class TestRoom : public QObject {
    Q_OBJECT

private slots:
    // Sends the standard paths to Qt's test locations, so a run does not touch the user's own
    // application files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void buildsAScaffoldOfItsOwnMaterial()
    {
        RoomFixture f;
        const QString reply = f.built();
        ScriptedReply pending = ScriptedReply::message(reply);
        // Holds the reply back for 400 ms, which leaves time to check the building state and take
        // its picture before the scaffold arrives.
        pending.pieces.first().delayMs = 400;
        f.llm.server.enqueue(pending);
        auto view = f.room();
        AssemblyViewModel *model = view->viewModel();
        QCOMPARE(f.presence.currentRoom(), MentorRoom::assembly);
        QVERIFY(model->isBuilding());
        QVERIFY(find<QLabel>(view.get(), QStringLiteral("buildingMessage"))->isVisible());
        // While a build runs, a second one cannot be asked for, but the concept brief stays within
        // reach.
        QVERIFY(!view->header()->reshuffleButton()->isEnabled());
        QVERIFY(view->header()->conceptBriefButton()->isEnabled());
        QVERIFY(windowScreenshot(view.get(), windowSize, QStringLiteral("assembly-building")));

        QVERIFY(f.awaitBuild(*view));
        drainEvents();
        QCOMPARE(model->phase(), RoomPhase::ready());
        QCOMPARE(view->scaffoldPane()->blockContainers().size(), 5);
        QVERIFY(view->header()->reshuffleButton()->isEnabled());
        QCOMPARE(find<QLabel>(view.get(), QStringLiteral("scaffoldTitle"))->text(), QStringLiteral("My father's boat"));
        // The count is of the writer's own words: the quoted fragment, the prompts and the hints
        // add nothing, so a fresh scaffold stands at 0. The nouns keep their plural, hence "1
        // fragments".
        QCOMPARE(view->scaffoldPane()->counts()->text(), QStringLiteral("2 prompts · 1 fragments · 0 words"));

        // Each keystroke in a place to write is stored.
        auto places = view->findChildren<WriteHereBlockView *>();
        QCOMPARE(places.size(), 2);
        QCOMPARE(places.first()->shownPlaceholder(),
                 QStringLiteral("Describe the first morning you coiled the lines alone."));
        QCOMPARE(places.first()->borderOpacity(), 0.2);
        places.first()->editor()->setFocus();
        QTest::keyClicks(places.first()->editor(), QStringLiteral("The rope fought me."));
        QCOMPARE(places.first()->borderOpacity(), 0.4);
        QCOMPARE(places.first()->shownPlaceholder(), QString());
        QCOMPARE(view->scaffoldPane()->counts()->text(), QStringLiteral("2 prompts · 1 fragments · 4 words"));
        // No unsaved change is left right after the keys, with no event loop run in between: the
        // text is written through to the store, not held for a later save.
        QVERIFY(!f.context().hasChanges());
        QCOMPARE(f.stored().at(2), QStringLiteral("writeHere:The rope fought me."));
        drainEvents();
        QVERIFY(windowScreenshot(view.get(), windowSize, QStringLiteral("assembly-written-scaffold")));
    }

    void promptWithBlocksMakesNoCall()
    {
        RoomFixture f;
        f.scaffold();
        // Sets the room before the spy is made, so the spy would count just a change made by
        // opening the view. Being in the right room already must not signal again.
        f.presence.setCurrentRoom(MentorRoom::assembly);
        QSignalSpy rooms(&f.presence, &MentorPresenceController::currentRoomChanged);
        auto view = f.room();
        QCOMPARE(rooms.count(), 0);
        AssemblyViewModel *model = view->viewModel();
        QCOMPARE(model->phase(), RoomPhase::ready());
        QCOMPARE(model->blocks().size(), 5);
        // A second showing keeps its view model and loads nothing again.
        view->appeared();
        QCOMPARE(view->viewModel(), model);
        drainEvents();
        // The events were drained first, so a call that opening the room had merely queued would
        // have been made by now and would be counted.
        QCOMPARE(f.llm.server.requests().size(), 0);
        QCOMPARE(
            find<QWidget>(view.get(), QStringLiteral("writeHereBlock"))->findChild<QPlainTextEdit *>()->toPlainText(),
            QStringLiteral("The first time I coiled them alone the rope fought me the whole way."));
        QCOMPARE(view->scaffoldPane()->counts()->text(), QStringLiteral("2 prompts · 1 fragments · 14 words"));

        // Another prompt of the piece: its (empty) scaffold shows, with no build.
        f.workspace().setActivePrompt(f.second);
        drainEvents();
        // Unlike opening the room on a prompt without blocks, switching to one inside the open
        // room starts no build.
        QVERIFY(model->blocks().isEmpty());
        QCOMPARE(f.llm.server.requests().size(), 0);
        f.workspace().setActivePrompt(f.first);
        drainEvents();
        QCOMPARE(model->blocks().size(), 5);
    }

    // "Assembled … ago" follows the clock while the scaffold is shown.
    void theAssembledLineFollowsTheClock()
    {
        RoomFixture f;
        f.scaffold();
        auto view = f.room();
        auto *meta = find<QLabel>(view.get(), QStringLiteral("scaffoldMeta"));
        QVERIFY(meta);
        const QString before = meta->text();
        QVERIFY(before.contains(QStringLiteral(" \u00b7 Assembled ")));
        auto *tick = view->scaffoldPane()->findChild<QTimer *>(QStringLiteral("assembledClockTick"));
        // Without a running timer the line would stay as it was first written, since moving the
        // manual clock tells nobody.
        QVERIFY(tick && tick->isActive());
        f.clock().set(f.clock().now().addDays(3));
        // Shortens the running timer's wait to a millisecond, so the test need not sit through its
        // normal interval. The clock is moved first, so the next tick reads the new time.
        tick->setInterval(1);
        QTRY_VERIFY(meta->text() != before);
        QVERIFY(meta->text().endsWith(QStringLiteral("3 days ago")));
    }

    void failedFirstBuildOffersTryAgain()
    {
        RoomFixture f;
        const QString reply = f.built();
        // Queued before the room opens, because the opening itself starts the build that has to
        // fail.
        f.overloaded();
        auto view = f.room();
        QVERIFY(f.awaitBuild(*view));
        drainEvents();
        AssemblyViewModel *model = view->viewModel();
        QCOMPARE(model->phase().kind, RoomPhase::Kind::failed);
        // Nothing was on screen to keep, so this is the plain failure with its own "tryAgain"
        // button, not the one shown over a scaffold.
        QVERIFY(!model->failedOverScaffold());
        QAbstractButton *tryAgain = find(view.get(), QStringLiteral("tryAgain"));
        QVERIFY(tryAgain->isVisible());
        QCOMPARE(find<QLabel>(view.get(), QStringLiteral("tryAgainMessage"))->text(), model->phase().message);
        QVERIFY(windowScreenshot(view.get(), windowSize, QStringLiteral("assembly-failed-first-build")));

        f.llm.server.enqueue(ScriptedReply::message(reply));
        tryAgain->click();
        // Checked straight after the click with no events drained: the room has to go back to its
        // building state within the click itself.
        QVERIFY(find<QLabel>(view.get(), QStringLiteral("buildingMessage"))->isVisible());
        QVERIFY(f.awaitBuild(*view));
        QCOMPARE(model->phase(), RoomPhase::ready());
        QCOMPARE(model->blocks().size(), 5);
    }

    void reshuffleAsksFirst()
    {
        RoomFixture f;
        // Used for the reply's text and the turn it quotes. The blocks on screen come from
        // scaffold(), so opening the room makes no build and the request count starts at 0.
        const QString reply = f.built();
        f.scaffold();
        auto view = f.room();
        AssemblyViewModel *model = view->viewModel();
        view->header()->reshuffleButton()->click();
        QVERIFY(model->showReshuffleConfirmation());
        AlertSheet *sheet = view->header()->confirmation();
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->title(), QStringLiteral("Reshuffle the scaffold?"));
        QCOMPARE(sheet->message(),
                 QStringLiteral("Scrivet will rewrite the prompts and fragment selections. Your "
                                "drafted text in 'Write here' blocks is preserved by position."));
        drainEvents();
        // Centres the sheet over the room, 120 below its top: a sheet 440 wide would start at
        // (1440 - 440) / 2 = 500. The point is mapped to global coordinates because the sheet is
        // placed as a window of its own.
        sheet->move(view->mapToGlobal(QPoint((windowSize.width() - sheet->width()) / 2, 120)));
        QVERIFY(windowScreenshot(view.get(), windowSize, QStringLiteral("assembly-reshuffle-confirmation"), {sheet}));

        find(sheet, QStringLiteral("cancelReshuffle"))->click();
        drainEvents();
        QVERIFY(!model->showReshuffleConfirmation());
        // Cancelling has to leave the server untouched; the reply for the second round is queued
        // after this check.
        QCOMPARE(f.llm.server.requests().size(), 0);

        // "Reshuffle" builds anew and keeps the written text.
        f.llm.server.enqueue(ScriptedReply::message(reply));
        view->header()->reshuffleButton()->click();
        // The sheet is asked for again from the header, since the pointer from the first round
        // belongs to a confirmation that has been dismissed.
        find(view->header()->confirmation(), QStringLiteral("confirmReshuffle"))->click();
        drainEvents();
        QVERIFY(!model->showReshuffleConfirmation());
        QVERIFY(f.awaitBuild(*view));
        QCOMPARE(f.llm.server.requests().size(), 1);
        // The reply's own places to write are empty, so these words can have come just from the
        // old scaffold, carried over to the place at the same position.
        QCOMPARE(f.stored().at(2),
                 QStringLiteral("writeHere:The first time I coiled them alone the rope fought me the whole way."));
    }

    void failedReshuffleKeepsTheScaffoldOnScreen()
    {
        RoomFixture f;
        const QString reply = f.built();
        f.scaffold();
        auto view = f.room();
        AssemblyViewModel *model = view->viewModel();
        // Taken after opening and before the failure, so the comparison below covers what the
        // failed reshuffle did and nothing earlier.
        const QStringList before = f.stored();
        f.overloaded();
        // Calls the view model directly and so skips the confirmation, which reshuffleAsksFirst()
        // covers.
        model->reshuffle();
        QVERIFY(f.awaitBuild(*view));
        drainEvents();
        QVERIFY(model->failedOverScaffold());
        QCOMPARE(f.stored(), before);
        QCOMPARE(view->scaffoldPane()->blockContainers().size(), 5);
        QVERIFY(find(view.get(), QStringLiteral("tryAgainOverScaffold"))->isVisible());
        // Both buttons exist in the room, and the phase decides which one shows. Over a kept
        // scaffold the full failure screen's button has to stay hidden.
        QVERIFY(!find(view.get(), QStringLiteral("tryAgain"))->isVisible());
        QVERIFY(windowScreenshot(view.get(), windowSize, QStringLiteral("assembly-failed-reshuffle")));

        // "Try again" reshuffles again, keeping the writer's text.
        f.llm.server.enqueue(ScriptedReply::message(reply));
        find(view.get(), QStringLiteral("tryAgainOverScaffold"))->click();
        QVERIFY(f.awaitBuild(*view));
        QCOMPARE(model->phase(), RoomPhase::ready());
        QCOMPARE(f.stored().at(2),
                 QStringLiteral("writeHere:The first time I coiled them alone the rope fought me the whole way."));
    }

    void hoverDeletesOneBlock()
    {
        RoomFixture f;
        f.scaffold();
        auto view = f.room();
        QList<BlockHoverContainer *> containers = view->scaffoldPane()->blockContainers();
        // Wherever the pointer started, it is off every block now.
        for (BlockHoverContainer *container : containers)
            unhover(container);
        // Waits for the starting state: had the real cursor rested on this block, the button could
        // already be showing and the hover below would prove nothing.
        QTRY_VERIFY(!containers.at(1)->deleteButton()->isVisible());
        hover(containers.at(1));
        QVERIFY(containers.at(1)->deleteButton()->isVisible());
        QCOMPARE(containers.at(1)->deleteButton()->toolTip(), QStringLiteral("Delete this block"));
        // The button moves with the pointer.
        unhover(containers.at(1));
        hover(containers.at(3));
        QTRY_VERIFY(!containers.at(1)->deleteButton()->isVisible());
        QVERIFY(containers.at(3)->deleteButton()->isVisible());
        containers.at(3)->deleteButton()->click();
        drainEvents();
        QCOMPARE(f.stored().size(), 4);
        QVERIFY(!f.stored().contains(QStringLiteral("prompt:Now the day it went wrong. Show the knot.")));
        QCOMPARE(view->scaffoldPane()->blockContainers().size(), 4);
        QCOMPARE(view->scaffoldPane()->counts()->text(), QStringLiteral("1 prompts · 1 fragments · 14 words"));
        // Deleting index 3 leaves 0, 1, 2 and 4; the last block has to move down to 3, so the
        // order indexes stay without a gap.
        QCOMPARE(view->viewModel()->blocks().last()->orderIndex(), 3);
    }

    // The delete button is the pointer's alone: with the pointer resting on
    // a block, the keys that move on from a place to write, and the space
    // after them, never reach it, and every block keeps its words.
    void keysPassTheHoveredDeleteBy_data()
    {
        QTest::addColumn<int>("hovered");
        QTest::addColumn<int>("writtenIn");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // The block under the pointer is the one being written in, so its own delete button is the
        // nearest one that Tab could fall into.
        QTest::newRow("Tab, over the block written in") << 2 << 2 << int(Qt::Key_Tab) << Qt::KeyboardModifiers();
        // The pointer is on block 3 and the caret in block 4, so going backwards leads past block
        // 3's delete button. Qt reports Shift+Tab as Key_Backtab with the Shift modifier, hence
        // the pair.
        QTest::newRow("Shift+Tab, over the block above")
            << 3 << 4 << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }

    void keysPassTheHoveredDeleteBy()
    {
        QFETCH(int, hovered);
        QFETCH(int, writtenIn);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        RoomFixture f;
        f.scaffold();
        auto view = f.room();
        const QStringList before = f.stored();
        QList<BlockHoverContainer *> containers = view->scaffoldPane()->blockContainers();
        for (BlockHoverContainer *container : containers)
            unhover(container);
        hover(containers.at(hovered));
        QVERIFY(containers.at(hovered)->deleteButton()->isVisible());
        auto *editor = containers.at(writtenIn)->findChild<QPlainTextEdit *>();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key(key), modifiers);
        QWidget *reached = QApplication::focusWidget();
        // With no focus widget there would be nothing to send the space to, and the loop below
        // would pass without proving anything.
        QVERIFY(reached);
        for (BlockHoverContainer *container : containers)
            QVERIFY(reached != container->deleteButton());
        // Space presses a focused button, so this is the key that would delete the block if the
        // focus had reached its delete button.
        QTest::keyClick(reached, Qt::Key_Space);
        drainEvents();
        QCOMPARE(view->scaffoldPane()->blockContainers().size(), 5);
        QCOMPARE(f.stored().size(), 5);
        // The count alone would miss a changed text. In the Tab row this is also the block written
        // in, so a tab or space typed into it would show here.
        QCOMPARE(f.stored().at(hovered), before.at(hovered));
    }

    // Every stop of the room's Tab cycle shows where the keyboard is, the
    // scaffold's and the conversation's scroll areas among them.
    void everyStopShowsTheFocus()
    {
        const int flashTime = QApplication::cursorFlashTime();
        // Stops the caret from blinking, so that how a text field looks does not depend on the
        // moment it is looked at.
        QApplication::setCursorFlashTime(0);
        // The flash time belongs to the whole application. A failing QVERIFY returns from the test
        // early, and the guard puts the old value back on that path too.
        const auto restoreFlash = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
        RoomFixture f;
        f.scaffold();
        // One stored turn gives the conversation something to list.
        f.turn(InterviewSpeaker::mentor, QStringLiteral("Where does the rope come in?"), f.first);
        f.context().save();
        auto view = f.room();
        view->activateWindow();
        // Keyboard focus goes to the widgets of the active window, so the walk through the stops
        // has to wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        const QList<TabStop> stops = walkTabCycle(view.get());
        const QStringList names = stopNames(stops);
        // Guards the check below: a walk that missed the two scroll areas would find no stop
        // without a focus mark and pass all the same.
        for (const char *name : {"scaffoldScroll", "assemblyTurnList"})
            QVERIFY2(names.contains(QLatin1String(name)), qPrintable(names.join(QStringLiteral(", "))));
        const QStringList unseen = stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", "))));
    }

    // A piece whose stored directive and mentor's answer run to megabytes
    // opens in the room at once: each shows whole in a long text, laid out
    // by the page where it is seen, and so do the writer's own words.
    void runawayTextsOpenAtOnce()
    {
        RoomFixture f;
        f.scaffold();
        QString runaway;
        // Adds whole sentences of 54 characters until the limit is reached: 97,091 of them, or
        // 5,242,914 characters. Unlike one unbroken run of a letter, this text has words to wrap
        // at.
        while (runaway.size() < 5 * 1024 * 1024)
            runaway += QStringLiteral("The tide kept turning and the ropes kept their knots. ");
        // The front block is the "Opening" prompt, the one with order index 0, so its directive is
        // the huge one and the other prompt stays short.
        f.recordsOfFirst().front()->content.set(runaway);
        f.turn(InterviewSpeaker::mentor, runaway, f.first);
        f.context().save();
        auto view = f.room();
        // Asking for a LongText by type is part of the check: a directive shown in another kind of
        // widget would not be found.
        auto *directive = find<LongText>(view.get(), QStringLiteral("promptDirective"));
        QCOMPARE(directive->text(), runaway);
        const QList<LongText *> turns = view->chatPane()->findChildren<LongText *>(QStringLiteral("turnText"));
        QCOMPARE(turns.size(), 1);
        QCOMPARE(turns.front()->text(), runaway);
        QCOMPARE(
            find<QWidget>(view.get(), QStringLiteral("writeHereBlock"))->findChild<QPlainTextEdit *>()->toPlainText(),
            QStringLiteral("The first time I coiled them alone the rope fought me the whole way."));
        QVERIFY(windowScreenshot(view.get(), windowSize, QStringLiteral("assembly-runaway-texts")));
    }

    void toggleMovesOnToComposition()
    {
        RoomFixture f;
        f.scaffold();
        auto view = f.room();
        ScaffoldingToggle *toggle = view->header()->toggle();
        QVERIFY(toggle->isOn());
        QCOMPARE(toggle->toolTip(), QStringLiteral("Toggle off to collapse the scaffold into a composition draft"));
        toggle->click();
        drainEvents();
        // Turning the toggle off moves both the piece and its active prompt to the next phase; the
        // two are stored separately.
        QCOMPARE(f.piece->currentPhase(), Phase::composition);
        QCOMPARE(f.first->currentPhase(), Phase::composition);
    }

    void chatReturnAndShiftReturn()
    {
        RoomFixture f;
        f.scaffold();
        // Turns 0 to 3 go to the first prompt and 4 to 7 to the second, mentor on the even
        // numbers. The room is on the first prompt, so it has four of the eight to show.
        for (int i = 0; i < 8; ++i)
            f.turn(i % 2 ? InterviewSpeaker::writer : InterviewSpeaker::mentor,
                   i % 2 ? QStringLiteral("Diesel and wet rope.") : QStringLiteral("What do you smell first?"),
                   i < 4 ? f.first : f.second);
        f.context().save();
        auto view = f.room();
        AssemblyViewModel *model = view->viewModel();
        QCOMPARE(f.llm.server.requests().size(), 0);
        QPlainTextEdit *input = view->chatPane()->input();
        QVERIFY(!view->chatPane()->sendButton()->isEnabled());
        input->setFocus();

        // Return on an empty message breaks the line and sends nothing.
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(input->toPlainText(), QStringLiteral("\n"));
        input->clear();
        QTest::keyClicks(input, QStringLiteral("Does the turn come too early?"));
        QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(input, QStringLiteral("Or is it fine?"));
        // The draft in the view model follows the box as it is typed, with the Shift+Return break
        // kept as a newline inside the message.
        QCOMPARE(model->pendingWriterMessage(), QStringLiteral("Does the turn come too early?\nOr is it fine?"));
        QVERIFY(view->chatPane()->sendButton()->isEnabled());
        QCOMPARE(f.llm.server.requests().size(), 0);

        // The reply comes in two pieces, cut in the middle of a sentence with the closing tag in
        // the second. The text has to be joined and freed of its tags, and the 400 ms pause leaves
        // time to look at the replying state.
        f.llm.server.enqueue(ScriptedReply::eventStream(
            {StreamEvents::messageStart() + StreamEvents::textDelta(QStringLiteral("<reply>It comes at the right")),
             StreamEvents::textDelta(QStringLiteral(" moment: the knot needs the calm before it.</reply>")) +
                 StreamEvents::messageDelta(QStringLiteral("end_turn"), 20) + StreamEvents::messageStop()},
            400));
        QTest::keyClick(input, Qt::Key_Return);
        // These checks follow the key with no events drained: the box is emptied and locked within
        // the key press, so a second Return cannot send another message while the reply is on its
        // way.
        QCOMPARE(input->toPlainText(), QString());
        QVERIFY(!input->isEnabled());
        QVERIFY(!view->chatPane()->sendButton()->isEnabled());
        QVERIFY(find<QWidget>(view.get(), QStringLiteral("assemblyReplying"))->isVisible());
        QCOMPARE(f.presence.mode(), MentorPresenceMode::thinking);
        drainEvents();
        QVERIFY(windowScreenshot(view.get(), windowSize, QStringLiteral("assembly-chat-replying")));

        QVERIFY(QTest::qWaitFor([&] { return !model->isConversationStreaming(); }, 10000));
        drainEvents();
        QVERIFY(!find<QWidget>(view.get(), QStringLiteral("assemblyReplying"))->isVisible());
        QVERIFY(input->isEnabled());
        // The first prompt's four turns plus the message and its reply.
        QCOMPARE(model->discoveryTurns().size(), 6);
        // Numbering runs over the whole piece: its eight turns hold 0 to 7, so the new pair gets 8
        // and 9 although it is fifth and sixth here.
        QCOMPARE(model->discoveryTurns().at(4)->orderIndex(), 8);
        QCOMPARE(model->discoveryTurns().at(5)->orderIndex(), 9);
        QCOMPARE(model->discoveryTurns().at(5)->text(),
                 QStringLiteral("It comes at the right moment: the knot needs the calm before it."));
        QStringList labels;
        for (QLabel *label : view->chatPane()->findChildren<QLabel *>(QStringLiteral("turnSpeaker"))) {
            // findChildren() gives hidden labels as well, so just the ones on screen are counted
            // against the six turns.
            if (label->isVisible())
                labels.append(label->text());
        }
        QCOMPARE(labels.size(), 6);
        QVERIFY(labels.contains(QStringLiteral("SCRIVET")));
        QVERIFY(labels.contains(QStringLiteral("YOU")));
        QVERIFY(!find<QWidget>(view.get(), QStringLiteral("assemblyChatEmpty"))->isVisible());
        QVERIFY(windowScreenshot(view.get(), windowSize, QStringLiteral("assembly-chat-replied")));
    }

    // What was typed into the chat box and not sent is there again when the
    // room, dropped by the rail, is made again, the caret after it.
    void unsentMessageIsBackWhenTheRoomIs()
    {
        RoomFixture f;
        f.scaffold();
        auto view = f.room();
        QPlainTextEdit *input = view->chatPane()->input();
        input->setFocus();
        QTest::keyClicks(input, QStringLiteral("Does the knot belong"));
        // Destroys the old room before the next one is made. Assigning straight from f.room()
        // would build the new view while the old one was still alive, and the test would no longer
        // show a draft outliving its room.
        view.reset();

        view = f.room();
        QCOMPARE(view->chatPane()->input()->toPlainText(), QStringLiteral("Does the knot belong"));
        // "Does the knot belong" is 20 characters long, so position 20 is the end of the text,
        // ready to type on.
        QCOMPARE(view->chatPane()->input()->textCursor().position(), 20);
        QVERIFY(view->chatPane()->sendButton()->isEnabled());
        QCOMPARE(f.llm.server.requests().size(), 0);
    }

    void leavingMidReplyStillStoresIt()
    {
        RoomFixture f;
        f.scaffold();
        auto view = f.room();
        f.llm.server.enqueue(ScriptedReply::eventStream(
            {StreamEvents::textStream({QStringLiteral("<reply>Keep the order.</reply>")})}, 200));
        view->viewModel()->setPendingWriterMessage(QStringLiteral("Is the order right?"));
        view->viewModel()->sendMessage();
        // The view goes right after sending, while the reply is still to come. From here on the
        // test can watch just the piece and the presence, so what finishes the exchange must not
        // depend on the view.
        view.reset();
        // The writer's message and the mentor's reply.
        QTRY_COMPARE(f.piece->interviewTurns().size(), 2);
        QTRY_COMPARE(f.presence.mode(), MentorPresenceMode::listening);
        // Both turns have to stay with the prompt they were sent from, or they would be missing
        // from its conversation when the room opens again.
        for (const InterviewTurn *t : f.piece->interviewTurns())
            QCOMPARE(t->promptID(), std::optional(f.first->id()));
    }

    void conceptBriefSheet()
    {
        RoomFixture f;
        f.scaffold();
        // An empty title has to show as "Untitled" in the sheet.
        f.piece->title.set(QString());
        f.note(QStringLiteral("Diesel and wet rope"), CoverageDimension::voice, true);
        f.note(QStringLiteral("He let me coil the lines — trust given before it was earned"),
               CoverageDimension::tension, true);
        // A pinned note with no dimension counts among the pinned notes but covers no chip.
        f.note(QStringLiteral("A note the writer wrote without a dimension"), std::nullopt, true);
        // The one unpinned note: it is left out of the pinned count, yet it covers the context
        // dimension.
        f.note(QStringLiteral("A harbour town in the nineties"), CoverageDimension::context, false);
        f.context().save();
        auto view = f.room();
        view->header()->conceptBriefButton()->click();
        drainEvents();
        ConceptBriefSheet *sheet = view->conceptBrief();
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(find<QLabel>(sheet, QStringLiteral("briefTitle"))->text(), QStringLiteral("Untitled"));
        QCOMPARE(find<QLabel>(sheet, QStringLiteral("briefPinnedCount"))->text(), QStringLiteral("3"));
        QCOMPARE(sheet->findChildren<QWidget *>(QStringLiteral("briefPinnedNote")).size(), 3);
        QStringList chips;
        for (QWidget *chip : sheet->findChildren<QWidget *>(QStringLiteral("coverageChip")))
            chips.append(chip->accessibleName());
        // Three chips are covered, for the tension, voice and context notes; the other three stay
        // open. The chips keep an order of their own: TEN comes before VOI although the voice note
        // was added first.
        QCOMPARE(chips, (QStringList{"ARG open", "TEN covered", "VOI covered", "AUD open", "STR open", "CON covered"}));
        QVERIFY(windowScreenshot(sheet, QSize(640, 640), QStringLiteral("assembly-concept-brief")));
        sheet->closeButton()->click();
        drainEvents();
        // The flag has to fall with the sheet. Left set, it would say that the brief is open when
        // it is not, and the next click would have nothing to change.
        QVERIFY(!view->viewModel()->showConceptBrief());

        // Escape (the system's dismissal) clears the flag too.
        view->header()->conceptBriefButton()->click();
        drainEvents();
        // The sheet is fetched again from the view, as the pointer held above is from the showing
        // that was closed.
        QTest::keyClick(view->conceptBrief(), Qt::Key_Escape);
        drainEvents();
        QVERIFY(!view->viewModel()->showConceptBrief());
    }

    void emptyConceptBrief()
    {
        RoomFixture f;
        f.scaffold();
        f.piece->seedText.set(QString());
        f.context().save();
        auto view = f.room();
        // Sets the flag without the header's button: the sheet follows the view model, whoever
        // changes it.
        view->viewModel()->setShowConceptBrief(true);
        drainEvents();
        ConceptBriefSheet *sheet = view->conceptBrief();
        // A missing seed text shows as a dash, so the line is not left blank.
        QCOMPARE(find<QLabel>(sheet, QStringLiteral("briefSeed"))->text(), QStringLiteral("—"));
        QCOMPARE(find<QLabel>(sheet, QStringLiteral("briefPinnedCount"))->text(), QStringLiteral("0"));
        // With nothing pinned, a label of its own stands in for the list of notes. The check is
        // that it was made, not what it says.
        QVERIFY(find<QLabel>(sheet, QStringLiteral("briefNoPinnedNotes")));
    }
};

QTEST_MAIN(TestRoom)
#include "tst_room.moc"
