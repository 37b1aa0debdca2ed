// The Concept room's screen: its states at the window's size, the composer,
// and one piece interviewed end to end against the fake Messages API.

#include "ConceptFakes.h"
#include "ScreenFixture.h"
#include "Screenshot.h"
#include "TabCycle.h"
#include "app/TranscriptRecord.h"
#include "concept/ConceptComposer.h"
#include "concept/ConceptConversationPane.h"
#include "concept/ConceptNotesPane.h"
#include "concept/ConceptScreens.h"
#include "concept/ConceptView.h"
#include "concept/DiscoveryDepthIndicator.h"
#include "concept/ManualNoteEditor.h"
#include "concept/core/ConceptViewModel.h"
#include "design/LongText.h"
#include "design/Popover.h"
#include "design/Transitions.h"
#include "design/core/Motion.h"
#include "llm/LLMError.h"
#include "model/discovery/BeatMap.h"
#include "model/discovery/DiscoveryHarvestRecord.h"
#include "model/discovery/MentorContext.h"
#include "model/discovery/WorkingNote.h"
#include "shell/parts/ScreenRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// The rooms are resized to this, and the same value goes to windowScreenshot, so the size a test
// shows and the size it asks the grab for cannot drift apart.
const QSize windowSize(1440, 900);

// Builds filler text that is the same on each run. Indexes 0, 9, 18 and so on give "rope" and the
// rest "water", so words(3) is "rope water water". A test of the move-on menu depends on those
// first two words.
QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(i % 9 == 0 ? QStringLiteral("rope") : QStringLiteral("water"));
    return list.join(u' ');
}

// Looks through the whole tree below root and gives the first child of type T with that object
// name, or null if there is none. Left out, T is QAbstractButton, which is why buttons are looked
// up without a type. One test counts on the null to show that a card has been removed.
template <typename T = QAbstractButton>
T *find(QWidget *root, const QString &name)
{
    return root->findChild<T *>(name);
}

// Sets up a stored piece and opens the room on it. The order is piece(), then turn() and note(),
// then save, then room(), so the view model finds the stored state when it is made. Declare the
// fixture before the view: the view's callbacks hold a pointer to it, and locals are destroyed in
// reverse order.
class RoomFixture : public ScreenFixture {
public:
    // The fakes are shared pointers because the view model gets them too. The test keeps its own
    // hold on them to send tokens, replies and failures after the room is up, and a second room
    // made from one fixture talks to the same fakes.
    std::shared_ptr<FakeDiscovery> discovery = std::make_shared<FakeDiscovery>();
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
    std::shared_ptr<FakeNotes> notes = std::make_shared<FakeNotes>();
    // The transcripts of these rooms go to a directory that is deleted with the fixture, so no
    // test finds turns left by another.
    QTemporaryDir transcripts;
    // Set by the callback handed to screenContext in room(). It stands in for the map itself, so a
    // test can tell that the room asked for it.
    bool mapOpened = false;

    // The room over the scripted services, shown at the window's size.
    std::unique_ptr<ConceptView> room(Project &piece)
    {
        // The third argument is a factory that the view is given to get its model, which is how
        // the fakes take the place of the real services.
        auto view = std::make_unique<ConceptView>(
            screenContext([this](Project &, QWidget *) { mapOpened = true; }), piece,
            [this](const ScreenContext &context) {
                // Only the first three services are filled. The other three are null, so what
                // these tests exercise has to work without them.
                auto model = std::make_unique<ConceptViewModel>(
                    ConceptServices{discovery, notes, opener, nullptr, nullptr, nullptr},
                    ConceptTranscripts{TranscriptStore(transcripts.path()), std::nullopt},
                    context.workspace.modelContext(), context.clock, context.workspace.continuousClock());
                return model;
            });
        // The size is set before show() so the first layout is already the one the tests measure.
        // appeared() is called by hand because no shell hosts the view here, and the events are
        // drained so that posted work is done before the test looks.
        view->resize(windowSize);
        view->show();
        view->appeared();
        drainEvents();
        return view;
    }

    // Makes the piece the active project, which turn() relies on when it asks the workspace for
    // the active prompt. The prompts are titled from 1 but ordered from 0: two of them are "Prompt
    // 1" at 0 and "Prompt 2" at 1. The reference is to an object the fixture's context holds, so
    // the caller must not delete it.
    Project &piece(const QString &seed, int prompts = 1)
    {
        Project *p = project(QStringLiteral("The boat"));
        p->seedText.set(seed);
        for (int i = 0; i < prompts; ++i)
            prompt(p, QStringLiteral("Prompt %1").arg(i + 1), i);
        context().save();
        workspace().setActiveProject(p);
        return *p;
    }

    // Appends a turn at the piece's next order index, so calls have to be made in the order of the
    // conversation. The turn is tied to the active prompt if there is one. Nothing is saved here;
    // the caller saves once after the last turn or note.
    void turn(Project &p, InterviewSpeaker speaker, const QString &text)
    {
        auto *t = context().insert(std::make_unique<InterviewTurn>(
            speaker, text, InterviewTurn::nextOrderIndex(p),
            workspace().activePrompt() ? std::optional(workspace().activePrompt()->id()) : std::nullopt, clock()));
        // The link to the piece is made after the insert, and it is needed before the next call,
        // which asks the piece for its next order index.
        t->project.set(&p);
    }

    // The kind follows the pinned flag, so a pinned note counts as the writer's own and an
    // unpinned one as taken out by the mentor. As with turn(), the caller saves.
    void note(Project &p, const QString &text, std::optional<CoverageDimension> dimension, bool pinned = false)
    {
        WorkingNote::Material material;
        material.text = text;
        material.dimension = dimension;
        material.pinned = pinned;
        material.kind = pinned ? WorkingNote::Kind::writerPinned : WorkingNote::Kind::mentorExtracted;
        context().insert(std::make_unique<WorkingNote>(material, clock()))->project.set(&p);
    }
};

// The parts of a streamed reply, as the fake server sends them.
ScriptedReply streamed(const QString &text)
{
    // The whole text travels in a single delta. The message stop closes the stream; without that
    // last event the reply would be a cut stream and not a finished one.
    return ScriptedReply::eventStream(
        {StreamEvents::messageStart(QStringLiteral("claude-opus-4-7")), StreamEvents::textDelta(text),
         StreamEvents::messageDelta(QStringLiteral("end_turn"), 20), StreamEvents::messageStop()});
}

// Only the follow-up question and the sufficiency level vary between replies; the beat and the
// elevated phrase are fixed. Both values go in through one arg() call, so a "%2" inside the
// follow-up would not be replaced by the level.
ScriptedReply mentorReply(const QString &followUp, const QString &level)
{
    return streamed(QStringLiteral("<follow_up>%1</follow_up>\n<sufficiency level=\"%2\">ok</sufficiency>\n"
                                   "<current_beat>texture</current_beat>\n<elevated>the rope</elevated>\n")
                        .arg(followUp, level));
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// and "_data". Each test makes its own fixture. What is global to the process, reduce motion and
// the caret's flash time, is put back by scope guards, because a failed check returns from the
// middle of a test.
class TestRoom : public QObject {
    Q_OBJECT

private slots:
    // Runs before the first test, so paths that come from QStandardPaths point to Qt's test
    // locations and not to the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The stored conversation ends on a mentor turn, so the room opens waiting for the writer and
    // needs no reply from the fakes until something is sent.
    void interviewingWithNotesAndDepth()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("My father's boat"));
        p.promptAnchor.set(QStringLiteral("a place that shaped you"));
        p.objective.set(QStringLiteral("Show what the boat taught me about patience."));
        p.formClassifierRaw.set(QStringLiteral("essay"));
        f.turn(p, InterviewSpeaker::mentor,
               QStringLiteral("You mentioned “a place that shaped you.” What's the first thing you smell when you "
                              "picture the boat?"));
        f.turn(p, InterviewSpeaker::writer, QStringLiteral("Diesel and wet rope. He'd let me coil the lines."));
        f.turn(p, InterviewSpeaker::mentor,
               QStringLiteral("Stay with the coiling. What did he say when you got it wrong?"));
        f.note(p, QStringLiteral("Diesel and wet rope"), CoverageDimension::voice, true);
        f.note(p, QStringLiteral("He let me coil the lines — trust given before it was earned"),
               CoverageDimension::tension);
        f.note(p, QStringLiteral("A harbour town in the nineties"), CoverageDimension::context);
        // One beat is satisfied at 0.7 and the other is unsatisfied at 0.5. The map is stored as
        // JSON on the mentor's context record and saved before the room is made, so the depth
        // indicator has readings to show from the start.
        BeatMap map{{BeatID::anchor, {BeatID::anchor, true, 0.7, {}}},
                    {BeatID::texture, {BeatID::texture, false, 0.5, {}}}};
        f.mentor().fetchOrCreateContext(p).beatSatisfactionMapJSON.set(beatMap::write(map));
        f.context().save();

        auto view = f.room(p);
        ConceptViewModel *model = view->viewModel();
        QCOMPARE(model->turnState(), ConceptViewModel::TurnState::awaitingWriter);
        QCOMPARE(f.presence.currentRoom(), MentorRoom::concept_);
        QVERIFY(find<QWidget>(view.get(), QStringLiteral("discoveryDepthIndicator"))->isVisible());
        // Three turns are stored but only the writer's counts as a response, hence 1. The count of
        // 3 checked next is the notes, pinned one included.
        QCOMPARE(find<QLabel>(view.get(), QStringLiteral("sessionLine"))->text(),
                 QStringLiteral("Session 1 · 1 response"));
        QCOMPARE(find<QLabel>(view.get(), QStringLiteral("notesCount"))->text(), QStringLiteral("3"));
        QVERIFY(find(view.get(), QStringLiteral("recenter"))->isVisible());
        drainEvents();
        QVERIFY(windowScreenshot(view.get(), windowSize, QStringLiteral("concept-interviewing")));

        // Shift+Return breaks the line; Return sends.
        ConceptComposer *composer = view->conversationPane()->composer();
        QVERIFY(composer->isEnabled());
        composer->setFocus();
        QTest::keyClicks(composer, QStringLiteral("He said nothing"));
        QTest::keyClick(composer, Qt::Key_Return, Qt::ShiftModifier);
        // The line break has reached the model's pending text and nothing has been sent yet. After
        // Return the stored turn reads "He said nothing", so the trailing break is trimmed on
        // sending.
        QCOMPARE(model->pendingWriterResponse(), QStringLiteral("He said nothing\n"));
        QTest::keyClick(composer, Qt::Key_Return);
        // Three stored turns and the new one make 4. There is no wait here, so the writer's turn
        // must be in place by the time the key press returns.
        QCOMPARE(model->visibleTurns().size(), 4);
        QCOMPARE(model->visibleTurns().last()->text(), QStringLiteral("He said nothing"));
        QCOMPARE(composer->toPlainText(), QString());
        // The fake has not been told to reply, so the room stays in this state: the composer
        // closed and the reading line showing.
        QVERIFY(!composer->isEnabled());
        QVERIFY(find<QLabel>(view.get(), QStringLiteral("scrivetIsReading"))->isVisible());
    }

    // What was typed and not sent is in the composer and the note editor
    // again when the room, dropped by the rail, is made again, the caret
    // after it.
    void unsentTextIsBackWhenTheRoomIs()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("My father's boat"));
        f.turn(p, InterviewSpeaker::mentor, QStringLiteral("What did he say?"));
        f.context().save();
        auto view = f.room(p);
        ConceptComposer *composer = view->conversationPane()->composer();
        composer->setFocus();
        QTest::keyClicks(composer, QStringLiteral("Nothing, at first"));
        // The editor is created by this click, so it can only be looked up after the events are
        // drained.
        find(view.get(), QStringLiteral("addNote"))->click();
        drainEvents();
        auto *editor = view->findChild<ManualNoteEditor *>();
        QVERIFY(editor);
        QTest::keyClicks(editor->editor(), QStringLiteral("Silence as approval"));
        // The first view is destroyed before the second is made, so the drafts cannot come from a
        // widget that is still alive. The piece and the workspace stay, and the second room gets a
        // new view model.
        view.reset();

        view = f.room(p);
        QCOMPARE(view->conversationPane()->composer()->toPlainText(), QStringLiteral("Nothing, at first"));
        // "Nothing, at first" is 17 characters long, so 17 is the end of the text. The note,
        // "Silence as approval", ends at 19 in the same way.
        QCOMPARE(view->conversationPane()->composer()->textCursor().position(), 17);
        QCOMPARE(view->viewModel()->manualNoteDraft(), QStringLiteral("Silence as approval"));
        // The editor is open again without a click on addNote: a room that comes back with a note
        // draft shows the draft, and does not just keep it in the model.
        QVERIFY(find<QWidget>(view.get(), QStringLiteral("manualNoteSave"))->isVisible());
        QCOMPARE(view->findChild<ManualNoteEditor *>()->editor()->textCursor().position(), 19);
    }

    // The answer field and the note editor take no tab: Tab and Shift+Tab
    // move on to the next and the last control, and Ctrl+Tab types nothing
    // either; each key comes with the text the keyboard gives it.
    void theTextFieldsTakeNoTab_data()
    {
        // An empty focusAfter means that the stop is not named and focus only has to leave the
        // field for another widget in the room. For Ctrl+Tab it names the field itself, since that
        // key must neither type nor move.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focusAfter");
        const QString answer = QStringLiteral("conceptComposer");
        QTest::newRow("answer, Tab") << answer << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << QStringLiteral("\t")
                                     << QStringLiteral("takeItToThePage");
        // Shift+Tab reaches a widget as Key_Backtab with the Shift modifier, and here it carries
        // no text, unlike the two forms of Key_Tab.
        QTest::newRow("answer, Shift+Tab")
            << answer << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << QString() << QString();
        QTest::newRow("answer, Ctrl+Tab") << answer << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                          << QStringLiteral("\t") << answer;
        QTest::newRow("note, Tab") << QStringLiteral("manualNoteText") << int(Qt::Key_Tab) << Qt::KeyboardModifiers()
                                   << QStringLiteral("\t") << QStringLiteral("manualDimension-argument");
    }
    void theTextFieldsTakeNoTab()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, focusAfter);
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("My father's boat"));
        f.turn(p, InterviewSpeaker::mentor, QStringLiteral("What did he say?"));
        f.turn(p, InterviewSpeaker::writer, QStringLiteral("Nothing."));
        f.turn(p, InterviewSpeaker::mentor, QStringLiteral("And then?"));
        f.context().save();
        auto view = f.room(p);
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        // This button is the stop that the first row expects, so it has to be on screen before the
        // key is pressed, or Tab would land elsewhere for the wrong reason.
        QVERIFY(find(view.get(), QStringLiteral("takeItToThePage"))->isVisible());
        // The note editor is opened for the rows about the answer too, so all rows run on the same
        // layout and the same Tab order.
        find(view.get(), QStringLiteral("addNote"))->click();
        drainEvents();
        auto *edit = find<QPlainTextEdit>(view.get(), field);
        QVERIFY(edit && edit->isVisible());
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, QStringLiteral("The rope"));

        pressTabKey(edit, key, modifiers, text);

        // A tab taken as text would make this "The rope" and a tab character, even if focus moved
        // as well, so text and focus are checked apart.
        QCOMPARE(edit->toPlainText(), QStringLiteral("The rope"));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (focusAfter.isEmpty())
            QVERIFY2(focus != edit && view->isAncestorOf(focus), qPrintable(focus->objectName()));
        else
            QCOMPARE(focus->objectName(), focusAfter);
    }

    // Every stop of the room's Tab cycle shows where the keyboard is: as the
    // writer answers, once the transition card offers the way on, and in
    // the popover that adds a prompt.
    void everyStopShowsTheFocus_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("answering") << QStringLiteral("answering");
        QTest::newRow("transition card") << QStringLiteral("transition card");
        QTest::newRow("adding a prompt") << QStringLiteral("adding a prompt");
    }
    void everyStopShowsTheFocus()
    {
        QFETCH(QString, state);
        // A flash time of 0 keeps the caret from blinking, so the look of a focused text field
        // does not depend on the moment it is examined. The setting belongs to the whole
        // application, so the guard gives it back.
        const int flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        const auto restoreFlash = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
        // Three states share two set-ups: "answering" and "adding a prompt" use the same short
        // conversation and differ only in the window that is walked.
        const bool transitionCard = state == u"transition card";
        RoomFixture f;
        // With one prompt the crumb offers to add another.
        Project &p = f.piece(QStringLiteral("My father's boat"), transitionCard ? 2 : 1);
        p.promptAnchor.set(QStringLiteral("a place that shaped you"));
        p.writingTypeRaw.set(QStringLiteral("memoir"));
        f.turn(p, InterviewSpeaker::mentor, QStringLiteral("What did he say?"));
        f.turn(p, InterviewSpeaker::writer, QStringLiteral("Nothing."));
        f.turn(p, InterviewSpeaker::mentor, QStringLiteral("And then?"));
        if (transitionCard) {
            f.turn(p, InterviewSpeaker::writer, QStringLiteral("He coiled the line."));
            f.turn(p, InterviewSpeaker::mentor, QStringLiteral("What was it like?"));
            f.turn(p, InterviewSpeaker::writer, QStringLiteral("Wet and heavy."));
            f.turn(p, InterviewSpeaker::mentor, QStringLiteral("Where does it end?"));
            // Three writer turns and notes on four different dimensions are what brings the card
            // up in this set-up; the other branch, with one writer turn and one note, leaves it
            // out. The check on showsTransitionCard() below holds both to that.
            for (CoverageDimension d : {CoverageDimension::argument, CoverageDimension::tension,
                                        CoverageDimension::voice, CoverageDimension::audience})
                f.note(p, QStringLiteral("Note on ") + rawValue(d), d);
        } else {
            f.note(p, QStringLiteral("Diesel and wet rope"), CoverageDimension::voice, true);
        }
        f.context().save();
        auto view = f.room(p);
        QCOMPARE(view->viewModel()->showsTransitionCard(), transitionCard);
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QWidget *window = view.get();
        // The walk has to pass through this control. Without it, a walk that found no stops at all
        // would give an empty list of unseen ones, and the test would pass having checked nothing.
        QString mustReach = QStringLiteral("conceptComposer");
        if (state == u"adding a prompt") {
            find(view.get(), QStringLiteral("crumbAddPromptButton"))->click();
            // The popover is walked as a window of its own, so the test waits for it to become
            // active as it did for the room.
            window = view->findChild<Popover *>(QStringLiteral("addPromptPopover"));
            QVERIFY(window && window->isVisible());
            QVERIFY(QTest::qWaitForWindowActive(window));
            mustReach = QStringLiteral("addPromptCancel");
        }
        const QList<TabStop> stops = walkTabCycle(window);
        QVERIFY(std::any_of(stops.cbegin(), stops.cend(),
                            [&mustReach](const TabStop &stop) { return stop.name == mustReach; }));
        const QStringList unseen = stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", "))));
    }

    // With motion the depth meter eases to a new level over 0.6 s and the
    // line-break hint fades in; under reduce motion both change at once.
    void theDepthAndTheHintMoveWithMotion()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("My father's boat"));
        f.turn(p, InterviewSpeaker::mentor, QStringLiteral("What do you smell when you picture the boat?"));
        // Writes the readings over the same context record each time and saves. They go to the
        // beats in the order of the array, which has three entries, so pass at most three.
        const auto setReadings = [&](QList<double> readings) {
            BeatMap map;
            const BeatID beats[] = {BeatID::anchor, BeatID::texture, BeatID::stakes};
            for (qsizetype i = 0; i < readings.size(); ++i)
                map.insert({beats[i], {beats[i], true, readings[i], {}}});
            f.mentor().fetchOrCreateContext(p).beatSatisfactionMapJSON.set(beatMap::write(map));
            f.context().save();
        };
        setReadings({0.5, 0.5, 0.9});
        auto view = f.room(p);
        auto *depth = find<DiscoveryDepthIndicator>(view.get(), QStringLiteral("discoveryDepthIndicator"));
        // Readings of 0.5, 0.5 and 0.9 fill two segments. The later set of 0.7, 0.7 and 0.6 fills
        // three although its highest reading is lower, so the level does not follow the highest
        // reading alone.
        QCOMPARE(depth->filledSegments(), 2.0);
        ConceptComposer *composer = view->conversationPane()->composer();
        QLabel *hint = nullptr;
        // The hint is looked up by its text, the Shift and Return symbols included, so a change of
        // wording has to be made here as well.
        for (QLabel *label : view->findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("\u21e7\u21a9 for line break"))
                hint = label;
        }
        QVERIFY(hint && hint->isHidden());

        // Motion goes on only once the room is up, so what plays below comes from the new readings
        // and the typed letter and not from the room's first appearance.
        setReduceMotion(false);
        const auto restore = qScopeGuard([] { setReduceMotion(true); });
        setReadings({0.7, 0.7, 0.6});
        composer->setFocus();
        QTest::keyClicks(composer, QStringLiteral("D"));
        QVERIFY(transitions::isPlaying(hint));
        // Read without a wait, to catch the meter before it arrives. The waits that follow then
        // show that it does reach 3 and that the hint's fade comes to an end.
        QVERIFY(depth->filledSegments() < 3.0);
        QTRY_COMPARE(depth->filledSegments(), 3.0);
        QTRY_VERIFY(!transitions::isPlaying(hint));
        QVERIFY(hint->isVisible());
        QVERIFY(windowScreenshot(view.get(), windowSize, QStringLiteral("concept-depth-and-hint-after-motion")));

        setReduceMotion(true);
        setReadings({0.5, 0.5, 0.9});
        // Deleting the only letter empties the composer, which takes the hint away. The checks
        // after it do not wait: with reduce motion on, a meter still between 3 and 2 or a hint
        // still fading is a failure.
        QTest::keyClick(composer, Qt::Key_Backspace);
        QCOMPARE(depth->filledSegments(), 2.0);
        QVERIFY(!transitions::isPlaying(hint));
        QVERIFY(hint->isHidden());
    }

    // A stored turn brings the transcript to its bottom: at once under
    // reduce motion, with an ease otherwise.
    void theTranscriptScrollsToEachNewTurn()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("My father's boat"));
        // Six questions with 120-word answers and a last question make 13 turns, enough to
        // overflow the transcript. The check for a maximum above 0 makes sure of that, since with
        // nothing to scroll "at the bottom" would be true at 0.
        for (int i = 0; i < 6; ++i) {
            f.turn(p, InterviewSpeaker::mentor, QStringLiteral("What did he hand you first?"));
            f.turn(p, InterviewSpeaker::writer, words(120));
        }
        f.turn(p, InterviewSpeaker::mentor, QStringLiteral("Where does it start?"));
        f.context().save();
        auto view = f.room(p);
        QScrollBar *bar = view->conversationPane()->transcript()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        ConceptComposer *composer = view->conversationPane()->composer();
        QTRY_VERIFY(composer->isEnabled());

        // Moving to the top first means that only the stored turn can bring the transcript down
        // again.
        bar->setValue(0);
        QTest::keyClicks(composer, words(60));
        QTest::keyClick(composer, Qt::Key_Return);
        QTRY_VERIFY(!composer->isEnabled());
        drainEvents();
        QCOMPARE(bar->value(), bar->maximum());

        setReduceMotion(false);
        const auto restore = qScopeGuard([] { setReduceMotion(true); });
        bar->setValue(0);
        // Created after the jump to 0, so that jump is not counted. A direct move to the bottom
        // would change the value once or so; more than two changes show that it went there in
        // steps.
        QSignalSpy moves(bar, &QScrollBar::valueChanged);
        f.discovery->reply(QStringLiteral("Who coiled the rope, and where did it lie?"));
        QTRY_COMPARE(view->viewModel()->turnState(), ConceptViewModel::TurnState::awaitingWriter);
        QTRY_VERIFY(bar->value() > 0);
        // Caught on the way, off the top and not yet at the bottom. This is checked as soon as the
        // value leaves 0, before the ease has time to finish.
        QVERIFY(bar->value() < bar->maximum());
        QVERIFY(windowScreenshot(view.get(), windowSize, QStringLiteral("concept-transcript-scrolling")));
        QTRY_COMPARE(bar->value(), bar->maximum());
        QVERIFY(moves.count() > 2);
    }

    // The stream is neither completed nor finished, so the room stays in the streaming phase while
    // it is examined. The token holds the anchor whole, inside curly quotes, and breaks off in the
    // middle of a sentence.
    void streamingOpenerWithItsAnchor()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("Describe a place that shaped you"));
        p.promptAnchor.set(QStringLiteral("a place that shaped you"));
        auto view = f.room(p);
        f.opener->stream.send({OpenerPartial::OpenerToken{
            QStringLiteral("You wrote “a place that shaped you” — before we get to why, tell me where you")}});
        QTRY_COMPARE(view->viewModel()->firstTurnPhase(), ConceptViewModel::FirstTurnPhase::openerStreaming);
        QTRY_VERIFY(find<QWidget>(view.get(), QStringLiteral("openerStreamingMessage"))->isVisible());
        QVERIFY(find<QLabel>(view.get(), QStringLiteral("scrivetIsReading"))->isVisible());
        drainEvents();
        QVERIFY(windowScreenshot(view.get(), windowSize, QStringLiteral("concept-streaming-opener")));
    }

    // An opener of hundreds of thousands of characters streams into a block
    // laid out only where it is seen, with its anchor marked; once stored it
    // is shown the same way, and a passage of it can still be pinned.
    void aLongOpenerIsLaidOutWhereItIsSeen()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("Describe a place that shaped you"));
        p.promptAnchor.set(QStringLiteral("a place that shaped you"));
        auto view = f.room(p);
        QString opener = QStringLiteral("You wrote “a place that shaped you” — tell me where you stood. ");
        while (opener.size() < 300 * 1000)
            opener += QStringLiteral("The tide went out past the harbour wall and the boats leaned on the mud. ");
        // A screenful is a few pages of at most 8 K characters each.
        const qsizetype screenfuls = 6 * 8 * 1024;
        // Sends the opener in pieces of 16,384 characters, 19 in all for a little over 300,000;
        // mid() cuts the last one short at the end of the text. The model's body is then compared
        // by size, so a lost piece would show.
        for (qsizetype at = 0; at < opener.size(); at += 16 * 1024)
            f.opener->stream.send({OpenerPartial::OpenerToken{opener.mid(at, 16 * 1024)}});
        QTRY_COMPARE(view->viewModel()->inflightOpenerBody().size(), opener.size());
        auto *streaming = find<LongText>(view.get(), QStringLiteral("openerLongBody"));
        QVERIFY(streaming);
        drainEvents();
        QVERIFY(streaming->isVisible());
        QVERIFY2(streaming->laidOutLength() <= screenfuls, qPrintable(QString::number(streaming->laidOutLength())));
        QVERIFY(windowScreenshot(view.get(), windowSize, QStringLiteral("concept-long-opener")));

        OpenerResponse response;
        response.openerText = opener;
        // Completed carries the full text and finish() ends the stream. After both, the opener
        // becomes the piece's first stored turn and is shown by a different widget, which is why
        // it is looked up again under another name.
        f.opener->stream.send({OpenerPartial::Completed{response}});
        f.opener->stream.finish();
        QTRY_COMPARE(view->viewModel()->visibleTurns().size(), 1);
        QCOMPARE(p.interviewTurns().front()->text(), opener);
        drainEvents();
        auto *stored = find<LongText>(view.get(), QStringLiteral("longMessageText"));
        QVERIFY(stored);
        // The laid-out length is read only when measuring for the present width is over, so a
        // block still at work is not judged by a passing value.
        QTRY_VERIFY(!stored->isMeasuring(stored->width()));
        drainEvents();
        QVERIFY2(stored->laidOutLength() <= screenfuls, qPrintable(QString::number(stored->laidOutLength())));
        QVERIFY(windowScreenshot(view.get(), windowSize, QStringLiteral("concept-long-turn")));

        // The pin action works on a selection, so one is made first. The menu is built without
        // being opened, which would block the test, and it owns the action, so it has to live
        // until after the trigger.
        stored->selectAll();
        const std::unique_ptr<QMenu> menu = stored->makeContextMenu();
        auto *pin = menu->findChild<QAction *>(QStringLiteral("pinToWorkingNotes"));
        QVERIFY(pin);
        const qsizetype notes = view->viewModel()->workingNotes().size();
        pin->trigger();
        QTRY_COMPARE(view->viewModel()->workingNotes().size(), notes + 1);
    }

    // The composer takes focus once the opener's first sentence stands and
    // again after each mentor turn, unless the writer put focus elsewhere
    // while the mentor spoke.
    void composerTakesFocusAfterEachMentorTurn()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("Describe a place that shaped you"));
        auto view = f.room(p);
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        ConceptComposer *composer = view->conversationPane()->composer();
        // With no stored turn, the writer cannot answer until the opener has a first full
        // sentence; a token alone does not open the composer.
        QVERIFY(!composer->isEnabled());

        f.opener->stream.send({OpenerPartial::OpenerToken{QStringLiteral("Tell me where you stand. ")}});
        f.opener->stream.send({OpenerPartial::FirstSentenceComplete{}});
        QTRY_VERIFY(composer->hasFocus());
        // What the writer types while the opener ends stays in the composer.
        QTest::keyClicks(composer, QStringLiteral("On the dock"));
        OpenerResponse response;
        response.openerText = QStringLiteral("Tell me where you stand.");
        f.opener->stream.send({OpenerPartial::Completed{response}});
        f.opener->stream.finish();
        QTRY_COMPARE(view->viewModel()->turnState(), ConceptViewModel::TurnState::awaitingWriter);
        QVERIFY(composer->hasFocus());
        QCOMPARE(composer->toPlainText(), QStringLiteral("On the dock"));

        QTest::keyClick(composer, Qt::Key_Return);
        // Each reply is sent only after the composer has closed, which shows that the answer is on
        // its way and the fake has a turn to reply to.
        QTRY_VERIFY(!composer->isEnabled());
        f.discovery->reply(QStringLiteral("What do you see?"));
        QTRY_COMPARE(view->viewModel()->turnState(), ConceptViewModel::TurnState::awaitingWriter);
        QVERIFY(composer->hasFocus());

        QTest::keyClicks(composer, QStringLiteral("The rope"));
        QTest::keyClick(composer, Qt::Key_Return);
        QTRY_VERIFY(!composer->isEnabled());
        // Any other focusable widget would do. The view is its parent and deletes it. Focus is
        // moved while the composer is closed, so the reply that comes next finds the writer busy
        // elsewhere.
        auto *elsewhere = new QLineEdit(view.get());
        elsewhere->show();
        elsewhere->setFocus();
        f.discovery->reply(QStringLiteral("Who coiled it?"));
        QTRY_COMPARE(view->viewModel()->turnState(), ConceptViewModel::TurnState::awaitingWriter);
        // The composer opens for the answer as usual; only the taking of focus is held back.
        QVERIFY(composer->isEnabled());
        QVERIFY(elsewhere->hasFocus());
    }

    // Each kind of failed model call shows the room's sentence for it and
    // "Try again".
    void failedWithTryAgain_data()
    {
        QTest::addColumn<LLMError>("error");
        QTest::newRow("no tool") << LLMError::toolMissing();
        QTest::newRow("no network") << LLMError::network(QStringLiteral("offline"));
        QTest::newRow("server error") << LLMError::server(1, QStringLiteral("exit status 1"));
        QTest::newRow("cut stream") << LLMError::streamProtocol(QStringLiteral("no message_stop"));
    }
    void failedWithTryAgain()
    {
        QFETCH(LLMError, error);
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("Describe a place that shaped you"));
        auto view = f.room(p);
        // The stream fails before its first token, so there is no half-written opener and the room
        // has only the failure to show.
        f.opener->stream.fail(error);
        QTRY_COMPARE(view->viewModel()->phase().kind, ConceptViewModel::PhaseKind::failed);
        auto *again = find(view.get(), QStringLiteral("conceptTryAgain"));
        QVERIFY(again->isVisible());
        auto *sentence = find<QLabel>(view.get(), QStringLiteral("conceptFailure"));
        QVERIFY(sentence->isVisible());
        // The expected sentence comes from the same function the rest of the program can use, so a
        // change of wording needs no change here. What is tested is that the label shows the
        // sentence for this very error.
        QCOMPARE(sentence->text(), userMessageForLLMError(error));
        drainEvents();
        QVERIFY(windowScreenshot(view.get(), windowSize, QStringLiteral("concept-failed")));
        again->click();
        // The first start came when the room appeared and the second comes from the click. Neither
        // line waits, so trying again must start the stream and leave the failed phase before
        // click() returns.
        QCOMPARE(f.opener->stream.started(), 2);
        QCOMPARE(view->viewModel()->phase().kind, ConceptViewModel::PhaseKind::interviewing);
    }

    void transitionCardWithAPastedDraft()
    {
        RoomFixture f;
        Project &p = f.piece(QStringLiteral("My father's boat"), 2);
        p.writingTypeRaw.set(QStringLiteral("memoir"));
        f.turn(p, InterviewSpeaker::mentor, QStringLiteral("Where does it start?"));
        f.turn(p, InterviewSpeaker::writer, QStringLiteral("On the dock, before light."));
        f.turn(p, InterviewSpeaker::mentor, QStringLiteral("What did he hand you first?"));
        f.turn(p, InterviewSpeaker::writer, QStringLiteral("The stern line. It was wet and heavy."));
        f.turn(p, InterviewSpeaker::mentor, QStringLiteral("Have you written any of this down yet?"));
        // The pasted draft is 70 words after a line that introduces it. The menu entry checked
        // below begins with “rope water”, the first words of the draft, so the introduction is not
        // taken as part of it.
        f.turn(p, InterviewSpeaker::writer, QStringLiteral("Here is what I have:\n") + words(70));
        f.turn(p, InterviewSpeaker::mentor, QStringLiteral("That's a real draft. What's missing from it?"));
        for (CoverageDimension d : {CoverageDimension::argument, CoverageDimension::tension, CoverageDimension::voice,
                                    CoverageDimension::audience})
            f.note(p, QStringLiteral("Note on ") + rawValue(d), d);
        f.context().save();
        auto view = f.room(p);
        ConceptViewModel *model = view->viewModel();
        QVERIFY(model->showsTransitionCard());
        QVERIFY(find<QWidget>(view.get(), QStringLiteral("transitionCard"))->isVisible());
        QCOMPARE(find(view.get(), QStringLiteral("transitionHeadTo"))->text(), QStringLiteral("Head to Composition"));
        QVERIFY(find(view.get(), QStringLiteral("transitionBringDraft")));
        QScrollBar *bar = view->conversationPane()->transcript()->verticalScrollBar();
        bar->setValue(bar->maximum());
        drainEvents();
        QVERIFY(windowScreenshot(view.get(), windowSize, QStringLiteral("concept-transition-card")));

        find(view.get(), QStringLiteral("transitionMaterialMap"))->click();
        QVERIFY(f.mapOpened);
        // The menu is returned without being shown and is the caller's to delete.
        QMenu *menu = view->conversationPane()->makeMoveOnMenu();
        QVERIFY(menu->actions().first()->text().startsWith(QStringLiteral("Bring my draft — “rope water")));
        delete menu;

        find(view.get(), QStringLiteral("transitionKeepTalking"))->click();
        // The lookup must come back null: the card is removed from the room, not just hidden.
        QTRY_VERIFY(!find<QWidget>(view.get(), QStringLiteral("transitionCard")));
        // The dismissal is recorded as 3, the number of writer turns, and not 7, the number of all
        // turns.
        QCOMPARE(model->transitionDismissedAtTurn(), 3);
    }

    // From a line typed on the desk to Composition, against the fake Messages
    // API, which refuses any request that does not open with the user.
    void aPieceIsInterviewedEndToEnd()
    {
        // Uses the plain screen fixture, so the room comes from the registry with the services it
        // sets up itself, and only the server at the far end is scripted.
        ScreenFixture f;
        ScreenRegistry registry;
        registerConceptScreens(registry);
        QVERIFY(registry.hasRoom(Phase::discovery));
        Project &piece = f.workspace().startProject(QStringLiteral("A memoir about my father's boat"), std::nullopt,
                                                    std::nullopt, Phase::discovery);
        FakeMessagesServer &server = f.llm.server;
        // Queued before the room appears, since that is when the opener is asked for.
        // Classification and opener come in one reply; the mode and writing type checked on the
        // piece below are read from its first part.
        server.enqueue(streamed(QStringLiteral(
            "<classification>\n<form>essay</form>\n<prompt_anchor>my father's boat</prompt_anchor>\n"
            "<writing_type>memoir</writing_type>\n<mode>narrative</mode>\n<door_hypothesis>false</door_hypothesis>\n"
            "</classification>\n<opener>You said “my father's boat.” What do you see first?</opener>")));

        // The registry hands over a widget that the caller owns. The cast then gives null if the
        // registered room is some other screen.
        std::unique_ptr<ScreenWidget> room(registry.makeRoom(Phase::discovery, f.screenContext(), piece));
        auto *view = qobject_cast<ConceptView *>(room.get());
        QVERIFY(view);
        view->resize(windowSize);
        view->show();
        view->appeared();
        ConceptViewModel *model = view->viewModel();
        QTRY_COMPARE(model->turnState(), ConceptViewModel::TurnState::awaitingWriter);
        QCOMPARE(piece.modeRaw(), QStringLiteral("narrative"));
        QCOMPARE(piece.writingTypeRaw(), QStringLiteral("memoir"));

        // Each answer uses up two replies, a plain message and then the streamed follow-up. The
        // server hands them out in the order they were queued, so both must be in place before
        // Return is pressed.
        const auto answer = [&](const QString &text, const QString &followUp, const QString &level) {
            server.enqueue(ScriptedReply::message(QStringLiteral("{}")));
            server.enqueue(mentorReply(followUp, level));
            ConceptComposer *composer = view->conversationPane()->composer();
            composer->setFocus();
            QTest::keyClicks(composer, text);
            QTest::keyClick(composer, Qt::Key_Return);
        };
        answer(QStringLiteral("The rope, coiled on the deck."), QStringLiteral("Who coiled it?"),
               QStringLiteral("insufficient"));
        // The opener, the answer and the follow-up make 3 turns, and the next exchange makes 5.
        // Waiting for the count and for the writer's turn keeps the next answer from being typed
        // into a closed composer.
        QTRY_COMPARE(model->visibleTurns().size(), 3);
        QTRY_COMPARE(model->turnState(), ConceptViewModel::TurnState::awaitingWriter);
        answer(QStringLiteral("He did, every morning, before I woke."), QStringLiteral("What did it sound like?"),
               QStringLiteral("growing"));
        QTRY_COMPARE(model->visibleTurns().size(), 5);
        QTRY_COMPARE(model->turnState(), ConceptViewModel::TurnState::awaitingWriter);

        answer(QStringLiteral("Like a held breath. He never said sorry."), QStringLiteral("Is that the piece?"),
               QStringLiteral("sufficient"));
        // The last answer reaches "sufficient", which leads to two more requests, so their replies
        // are queued at once, before the waits below run the event loop. One list here is null and
        // one string empty, and the harvest must still be stored.
        server.enqueue(ScriptedReply::message(QStringLiteral(
            R"({"anchorScene": "The dock", "sceneShape": "recurring", "sensoryDetails": ["wet rope"],
                "behavioralDetails": ["he coiled"], "cognitiveDetails": null, "internalStakes": "i",
                "externalStakes": "e", "resonancePoint": "", "objective": "o", "narrativeSummary": "s",
                "ruledOutDirections": []})")));
        // The second fragment has no surprise value. Two working notes are expected, so a fragment
        // without one is kept.
        server.enqueue(
            ScriptedReply::message(QStringLiteral("<fragment dimension=\"voice\" surprise=\"0.8\">wet rope</fragment>\n"
                                                  "<fragment dimension=\"tension\">he never said sorry</fragment>")));
        QTRY_COMPARE(piece.discoveryHarvests().size(), 1);
        QTRY_COMPARE(model->workingNotes().size(), 2);
        QTRY_VERIFY(!model->notesExtracting());
        // One opener, three answers of two replies each, the harvest and the fragments make 9
        // replies. None left over means that the room made all the requests the script foresees.
        QCOMPARE(server.pendingReplies(), 0);

        auto *headTo = find(view, QStringLiteral("headToNextRoom"));
        QVERIFY(headTo->isVisible());
        QCOMPARE(headTo->text(), QStringLiteral("Head to Composition"));
        headTo->click();
        QCOMPARE(piece.currentPhase(), Phase::composition);

        // Every request opened with the user, so none was refused.
        for (const RecordedRequest &request : server.requests()) {
            const QJsonArray messages = request.jsonBody().value(QStringLiteral("messages")).toArray();
            QCOMPARE(messages.first().toObject().value(QStringLiteral("role")).toString(), QStringLiteral("user"));
        }
        // The opener and three exchanges of two turns: 1 + 3 × 2 = 7. The transcript file must
        // hold the same number.
        QCOMPARE(piece.interviewTurns().size(), 7);
        // This room was not given a temporary directory, so the file is looked for in the default
        // store, under a name made from the piece's id. Reading it back through the decoder shows
        // that the transcript on disk is complete and readable.
        QFile file(QDir(TranscriptStore().directory()).filePath(TranscriptStore::fileName(piece.id())));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(TranscriptRecord::decoded(file.readAll()).turns.size(), 7);
    }
};

// Supplies main() with a QApplication, which the widgets need. The include after it is there
// because a class with Q_OBJECT is declared in a source file, so its moc output has to be compiled
// in here.
QTEST_MAIN(TestRoom)
#include "tst_room.moc"
