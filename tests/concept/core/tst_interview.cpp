// The interview of the Concept view model: loading, the opener and the first
// turn, the writer's answers and the mentor's replies.

#include "ConceptFixture.h"
#include "PlainSql.h"
#include "ThreadPoolHold.h"
#include "concept/core/ConceptViewModel_p.h"
#include "core/WorkPool.h"
#include "discovery/PerTurnQualityError.h"
#include "model/discovery/MentorContext.h"
#include "workspace/MentorTurn.h"

#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

using TurnState = ConceptViewModel::TurnState;
using FirstTurnPhase = ConceptViewModel::FirstTurnPhase;
using PhaseKind = ConceptViewModel::PhaseKind;

namespace {

// The texts of the turns in the mentor's window as the file holds it: none
// when it has no window or the window does not decode.
QStringList storedMentorWindow(PlainSql &file)
{
    // Cast to text in the query so that the column can be read as a string and turned back into
    // UTF-8 for decoding.
    const QStringList windows = file.texts(QStringLiteral("SELECT CAST(recentTurnsJSON AS TEXT) FROM MentorContext"));
    // Two windows give an empty list just as none does, so a test that expects texts also proves
    // that there is exactly one record.
    if (windows.size() != 1)
        return {};
    QStringList texts;
    // A window that does not decode becomes an empty vector, so the comparison in the test fails
    // instead of the helper. value_or() returns the vector by value, and the loop keeps it alive.
    for (const MentorTurn &turn :
         MentorTurn::decodeWindow(windows.front().toUtf8()).value_or(std::vector<MentorTurn>()))
        texts.append(turn.text);
    return texts;
}

// The texts of the turns in the piece's mentor window as it is in memory.
QStringList mentorWindow(const Project &piece)
{
    // A piece has no window record until a turn is first taken in, so an empty list here means
    // either no record or one without readable turns. Where there are several, the first is read.
    const QList<MentorContext *> contexts = piece.mentorContexts();
    if (contexts.isEmpty())
        return {};
    QStringList texts;
    for (const MentorTurn &turn :
         MentorTurn::decodeWindow(contexts.first()->recentTurnsJSON()).value_or(std::vector<MentorTurn>()))
        texts.append(turn.text);
    return texts;
}

} // namespace

class TestInterview : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so each starts with its own store and
    // fresh fakes whose counters are zero. View models are locals of the test and are gone before
    // cleanup() drops the fixture they refer to.
    void init() { f = std::make_unique<ConceptFixture>(); }
    void cleanup() { f.reset(); }

    // With no active piece onAppear() fails at once, asks no service for anything and offers no
    // retry, since trying again could not find a piece either.
    void withoutAPieceTheRoomFails()
    {
        auto model = f->makeViewModel();
        model->onAppear();
        QCOMPARE(model->phase(), ConceptViewModel::Phase::failed(QStringLiteral("No active project.")));
        QCOMPARE(f->opener->stream.started(), 0);
        QVERIFY(!model->canTryAgain());
    }

    // Each row gives the stored turns by speaker and the piece's seed, then what opening the room
    // must lead to: how many openers and mentor turns are asked for and the states shown. At most
    // one of the two counts is 1, since a room makes a single first move.
    void firstMove_data()
    {
        QTest::addColumn<QStringList>("speakers");
        QTest::addColumn<QString>("seed");
        QTest::addColumn<int>("openers");
        QTest::addColumn<int>("mentorTurns");
        QTest::addColumn<TurnState>("state");
        QTest::addColumn<FirstTurnPhase>("firstTurn");
        QTest::addColumn<MentorPresenceMode>("presence");

        QTest::newRow("new interview with a seed: the opener")
            << QStringList() << QStringLiteral("My brother's boat") << 1 << 0 << TurnState::streamingMentor
            << FirstTurnPhase::openerStreaming << MentorPresenceMode::thinking;
        // A seed of spaces and a line break counts as blank, so there is nothing to build an
        // opener from and the mentor's ordinary turn takes its place.
        QTest::newRow("new interview, blank seed and no form: a mentor turn")
            << QStringList() << QStringLiteral("  \n") << 0 << 1 << TurnState::streamingMentor
            << FirstTurnPhase::doorArriving << MentorPresenceMode::thinking;
        // The seed is set here too, but the stored turns win: an interview that has begun gets no
        // opener. The writer's turn has no reply yet, so the mentor is asked for one.
        QTest::newRow("the writer spoke last: a mentor turn")
            << QStringList{QStringLiteral("mentor"), QStringLiteral("writer")} << QStringLiteral("seed") << 0 << 1
            << TurnState::streamingMentor << FirstTurnPhase::steadyState << MentorPresenceMode::thinking;
        QTest::newRow("the mentor spoke last: nothing is asked")
            << QStringList{QStringLiteral("mentor"), QStringLiteral("writer"), QStringLiteral("mentor")}
            << QStringLiteral("seed") << 0 << 0 << TurnState::awaitingWriter << FirstTurnPhase::steadyState
            << MentorPresenceMode::listening;
        // The blank turn has the highest index, yet the writer's turn counts as the last one.
        // Taken at face value, it would leave the room waiting for a writer who has already
        // answered.
        QTest::newRow("a blank mentor turn after the writer's is hidden: a mentor turn")
            << QStringList{QStringLiteral("mentor"), QStringLiteral("writer"), QStringLiteral("blank")}
            << QStringLiteral("seed") << 0 << 1 << TurnState::streamingMentor << FirstTurnPhase::steadyState
            << MentorPresenceMode::thinking;
    }

    // Stores the row's turns, opens the room and compares directly, without waiting: the first
    // move has to be started inside onAppear() itself. Nothing is sent by the fakes, so the states
    // are those of a stream that has just begun.
    void firstMove()
    {
        QFETCH(QStringList, speakers);
        QFETCH(QString, seed);
        QFETCH(int, openers);
        QFETCH(int, mentorTurns);
        QFETCH(TurnState, state);
        QFETCH(FirstTurnPhase, firstTurn);
        QFETCH(MentorPresenceMode, presence);

        Project *piece = f->activePiece(seed);
        // The position in the list is the order index. For mentor, writer, blank this stores "Turn
        // 0" at 0, "Turn 1" at 1 and a mentor turn of white space at 2.
        for (qsizetype i = 0; i < speakers.size(); ++i) {
            const bool writer = speakers[i] == u"writer";
            f->turn(piece, writer ? InterviewSpeaker::writer : InterviewSpeaker::mentor,
                    speakers[i] == u"blank" ? QStringLiteral(" \n ") : QStringLiteral("Turn %1").arg(i), i,
                    f->activePromptID());
        }
        auto model = f->makeViewModel();
        model->onAppear();
        QCOMPARE(model->phase().kind, PhaseKind::interviewing);
        QCOMPARE(f->opener->stream.started(), openers);
        QCOMPARE(f->discovery->stream.started(), mentorTurns);
        QCOMPARE(model->turnState(), state);
        QCOMPARE(model->firstTurnPhase(), firstTurn);
        QCOMPARE(f->presence.mode(), presence);
        // The writer's text is never sent again as a new turn.
        QCOMPARE(piece->interviewTurns().size(), speakers.size());
    }

    // Turns are stored out of order to show that loading sorts by index and filters by prompt. "C"
    // has no prompt and is shown with the active one all the same, while the turn of the other
    // prompt is left out.
    void loadingKeepsThePromptsTurnsInOrder()
    {
        Project *piece = f->activePiece();
        Prompt *other = f->prompt(piece, QStringLiteral("Another"), 1);
        const QUuid shown = *f->activePromptID();
        f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("B"), 2, shown);
        f->turn(piece, InterviewSpeaker::writer, QStringLiteral("other prompt"), 1, other->id());
        f->turn(piece, InterviewSpeaker::writer, QStringLiteral("C"), 2, std::nullopt);
        f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("A"), 0, shown);
        f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("\n"), 3, shown);
        f->turn(piece, InterviewSpeaker::writer, QStringLiteral("   "), 4, shown);
        auto model = f->makeViewModel();
        model->loadFromProject(*piece);
        QStringList texts;
        for (const InterviewTurn *t : model->visibleTurns())
            texts.append(t->text());
        // Equal indices keep the stored order; blank writer turns stay, blank mentor turns go.
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("   ")}));
        // Loading by itself asks nobody anything, although the writer's turn is last; the first
        // move belongs to onAppear().
        QCOMPARE(model->turnState(), TurnState::idle);

        // Without an active prompt the filter falls away: of the six stored turns all but the
        // blank mentor turn are shown, which makes five.
        f->workspace().setActivePrompt(nullptr);
        model->loadFromProject(*piece);
        QCOMPARE(model->visibleTurns().size(), 5);
        QCOMPARE(f->discovery->stream.started(), 0);
    }

    // The objective is trimmed, and a blank one counts as absent, while the anchor is handed on
    // with its spaces. Both are read from the piece anew: the second objective shows without
    // another load.
    void derivedValues()
    {
        Project *piece = f->activePiece();
        piece->objective.set(QStringLiteral("  \n"));
        piece->promptAnchor.set(QStringLiteral(" the boat "));
        auto model = f->makeViewModel();
        QCOMPARE(model->activeObjective(), std::nullopt);
        QCOMPARE(model->activePromptAnchor(), QStringLiteral(" the boat "));
        piece->objective.set(QStringLiteral(" Win him back \n"));
        QCOMPARE(model->activeObjective(), QStringLiteral("Win him back"));
        QCOMPARE(model->depthSignal().level, DiscoveryDepthSignal::Level::shallow);
    }

    // The opener streams, lands its classification, is stored as the first
    // turn and settles 0.05 s later.
    void openerBecomesTheFirstTurn()
    {
        Project *piece = f->activePiece();
        // Set before the opener runs, to tell which values its classification may replace.
        piece->formClassifierRaw.set(QStringLiteral("letter"));
        piece->writingTypeRaw.set(QStringLiteral("personalEssay"));
        piece->doorHypothesisFlag.set(true);
        auto model = f->makeViewModel();
        model->onAppear();
        QCOMPARE(f->opener->inputs.front(),
                 OpenerInput::typed(QStringLiteral("A letter to my brother about the boat")));

        // Differs from the piece in form, writing type and flag, so each check below shows whether
        // the stored or the landed value won.
        OpenerPartial::ClassificationLanded landed;
        landed.form = FormClassifier::essay;
        landed.promptAnchor = QStringLiteral("the boat");
        landed.writingType = WritingType::coverLetter;
        landed.mode = Mode::transactional;
        landed.modifiers = {Modifier::voiceLoaded, Modifier::artistic};
        landed.doorHypothesisFlag = false;
        landed.objectiveGuess = QStringLiteral("Mend things");
        f->opener->stream.send({landed});
        f->opener->stream.send({OpenerPartial::OpenerToken{QStringLiteral("What about ")}});
        f->opener->stream.send({OpenerPartial::FirstSentenceComplete{}});
        // Waits for the text, then checks the phase and the piece directly: the classification and
        // the end of the first sentence have to be in by the time the text shows.
        QTRY_COMPARE(model->inflightOpenerBody(), QStringLiteral("What about "));
        QCOMPARE(model->firstTurnPhase(), FirstTurnPhase::openerFirstSentenceComplete);
        // The form and writing type the piece already had are kept. The anchor, mode, modifiers
        // and objective are filled in, and the door flag is replaced although it was set. The
        // modifiers are stored as "artistic,voiceLoaded" whatever order they were given in.
        QCOMPARE(piece->formClassifierRaw(), QStringLiteral("letter"));
        QCOMPARE(piece->promptAnchor(), QStringLiteral("the boat"));
        QCOMPARE(piece->writingTypeRaw(), QStringLiteral("personalEssay"));
        QCOMPARE(piece->modeRaw(), QStringLiteral("transactional"));
        QCOMPARE(piece->modifiersRaw(), QStringLiteral("artistic,voiceLoaded"));
        QCOMPARE(piece->doorHypothesisFlag(), false);
        QCOMPARE(piece->objective(), QStringLiteral("Mend things"));

        OpenerResponse response;
        // Longer than the streamed "What about ", so the stored turn is seen to take its text from
        // the completed response and not from the tokens gathered so far.
        response.openerText = QStringLiteral("What about “the boat” stays with you?");
        f->opener->stream.send({OpenerPartial::Completed{response}});
        f->opener->stream.finish();
        QTRY_COMPARE(model->visibleTurns().size(), 1);
        const InterviewTurn *first = model->visibleTurns().front();
        QCOMPARE(first->text(), response.openerText);
        QCOMPARE(first->orderIndex(), 0);
        QCOMPARE(first->promptID(), f->activePromptID());
        QCOMPARE(model->inflightOpenerBody(), QString());
        QCOMPARE(model->firstTurnPhase(), FirstTurnPhase::openerComplete);
        QCOMPARE(model->turnState(), TurnState::awaitingWriter);
        QCOMPARE(f->presence.mode(), MentorPresenceMode::listening);
        QVERIFY(!model->openerRunning());
        // The mentor's window follows the turn later, so this one is waited for.
        QTRY_COMPARE(f->mentor().snapshot(*piece).turnCount, 1);

        // Moves the fixture's waits by hand: 49 ms leaves the phase as it was, and the 50th makes
        // it steady. A shorter or longer delay fails one of the two checks.
        f->waits().advance(std::chrono::milliseconds(49));
        QCOMPARE(model->firstTurnPhase(), FirstTurnPhase::openerComplete);
        f->waits().advance(std::chrono::milliseconds(1));
        QCOMPARE(model->firstTurnPhase(), FirstTurnPhase::steadyState);
    }

    // The opener's turn reaches the store as its stream ends, and the
    // mentor's window, which holds its text again, once it is made, the
    // window's new record with the turn: a long opener is committed once in
    // each. Both are written off the main thread, and the file holds the
    // whole text in both.
    void theOpenerAndItsWindowReachTheFile_data()
    {
        // The long row repeats 39 characters 65,536 times, about 2.5 million. Quotation marks,
        // line breaks and the trailing space are part of the text and must come back unchanged
        // from both records.
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QStringLiteral("What about “the boat” stays with you?");
        QTest::newRow("long") << QStringLiteral("What about “the boat”\n stays with you? ").repeated(64 * 1024);
    }

    void theOpenerAndItsWindowReachTheFile()
    {
        QFETCH(QString, text);
        Project *piece = f->activePiece();
        auto model = f->makeViewModel();
        model->onAppear();
        // No window record exists yet, so the second save below has to create it.
        QCOMPARE(piece->mentorContexts().size(), 0);
        // Attached after the room has opened, so that only the saves caused by the opener's end
        // are counted: one for the turn, one for the window.
        QSignalSpy saves(&f->context(), &store::Context::didSave);
        OpenerResponse response;
        response.openerText = text;
        f->opener->stream.send({OpenerPartial::Completed{response}});
        f->opener->stream.finish();
        QTRY_COMPARE(model->visibleTurns().size(), 1);
        QTRY_COMPARE(f->mentor().snapshot(*piece).lastTurnText, std::optional(text));
        // Waits until nothing is unsaved; before that, the count of saves and the contents of the
        // file could still change.
        QTRY_VERIFY(!f->context().hasChanges());
        QCOMPARE(saves.size(), 2);
        QCOMPARE(piece->interviewTurns().size(), 1);
        QCOMPARE(f->mentor().snapshot(*piece).turnCount, 1);

        // Reads the file itself, so text that is right in memory but was not written would be
        // found out.
        PlainSql file(f->path());
        QCOMPARE(file.texts(QStringLiteral("SELECT text FROM InterviewTurn")), QStringList{text});
        QCOMPARE(storedMentorWindow(file), QStringList{text});
    }

    // The quit's last save takes in an opener still being written: its turn
    // is in the file once the store has closed.
    void anOpenerStillBeingWrittenLandsByTheLastSave()
    {
        Project *piece = f->activePiece();
        auto model = f->makeViewModel();
        model->onAppear();
        OpenerResponse response;
        response.openerText = QStringLiteral("What about the boat stays with you? ").repeated(64 * 1024);
        f->opener->stream.send({OpenerPartial::Completed{response}});
        f->opener->stream.finish();
        // Waits just until the turn is in memory. Its text of over two million characters may
        // still be on its way to the file when the quit begins, which is the case wanted here.
        QTRY_COMPARE(piece->interviewTurns().size(), 1);
        f->workspace().applicationWillTerminate();
        // Checked without waiting: applicationWillTerminate() must have finished the running
        // write, and saved what was left, by the time it returns.
        QVERIFY(!f->context().hasChanges());
        QVERIFY(!f->context().isWriting());
        PlainSql file(f->path());
        QCOMPARE(file.texts(QStringLiteral("SELECT text FROM InterviewTurn")), QStringList{response.openerText});
    }

    // The opener's turn is stored and shown as its stream ends, in the room
    // it started in or one opened again meanwhile, while the mentor's window
    // that holds its text again is still being made on a busy worker; the
    // window takes it in once the worker is free.
    void theOpenerLandsAsItsStreamEnds_data()
    {
        QTest::addColumn<bool>("openedAgain");
        QTest::newRow("the room it started in") << false;
        QTest::newRow("a room opened again meanwhile") << true;
    }

    void theOpenerLandsAsItsStreamEnds()
    {
        QFETCH(bool, openedAgain);
        Project *piece = f->activePiece();
        auto started = f->makeViewModel();
        started->onAppear();
        std::unique_ptr<ConceptViewModel> again;
        if (openedAgain) {
            // The first room is closed but stays alive, so the test has two view models for one
            // opener. The second must take over the running opener without starting another.
            started->closeInterview();
            again = f->makeViewModel();
            again->onAppear();
        }
        ConceptViewModel &room = openedAgain ? *again : *started;
        const QString text = QStringLiteral("What about the boat stays with you?");
        // Taken before the stream ends, so that the window cannot be made on the worker while the
        // checks up to release() run.
        ThreadPoolHold hold;
        f->opener->stream.send({OpenerPartial::OpenerToken{text}});
        OpenerResponse response;
        response.openerText = text;
        f->opener->stream.send({OpenerPartial::Completed{response}});
        f->opener->stream.finish();
        QTRY_COMPARE(room.visibleTurns().size(), 1);
        QCOMPARE(room.turnState(), TurnState::awaitingWriter);
        QCOMPARE(room.inflightOpenerBody(), QString());
        QCOMPARE(piece->interviewTurns().size(), 1);
        QCOMPARE(piece->interviewTurns().front()->text(), text);
        // The opener's work counts as done although the window is still missing; the turn count of
        // 0 proves that the worker was really held.
        QVERIFY(!f->workspace().pieceWork().isRunning(piece->id(), QStringLiteral("concept.opener")));
        QCOMPARE(f->mentor().snapshot(*piece).turnCount, 0);

        // Now the window catches up. The turn must not be shown a second time, and no mentor turn
        // may be asked for as a side effect.
        hold.release();
        QTRY_COMPARE(f->mentor().snapshot(*piece).lastTurnText, std::optional(text));
        QCOMPARE(room.visibleTurns().size(), 1);
        QCOMPARE(f->discovery->stream.started(), 0);
    }

    // A quit while the worker that would make the mentor's window is busy
    // keeps the finished opener all the same: its turn and the window that
    // holds it are in the file once the store has closed.
    void aQuitUnderABusyWorkerKeepsTheFinishedOpener_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QStringLiteral("What about the boat stays with you?");
        QTest::newRow("long") << QStringLiteral("What about the boat stays with you? ").repeated(64 * 1024);
    }

    void aQuitUnderABusyWorkerKeepsTheFinishedOpener()
    {
        QFETCH(QString, text);
        f->activePiece();
        auto model = f->makeViewModel();
        model->onAppear();
        // Held until the test returns, past the reading of the file, so the window found there
        // cannot have waited for the worker to come free.
        ThreadPoolHold hold;
        OpenerResponse response;
        response.openerText = text;
        f->opener->stream.send({OpenerPartial::Completed{response}});
        f->opener->stream.finish();
        // Lets the end of the stream arrive first: here the opener is finished before the quit
        // begins, and just its window is outstanding.
        drainEvents();
        // A short wait that the held worker is bound to outlast, so the quit goes on with the
        // window still unmade and has to see to it itself.
        f->workspace().pieceWork().letRunningWorkLand(std::chrono::milliseconds(20));
        f->workspace().applicationWillTerminate();
        QVERIFY(!f->context().hasChanges());
        PlainSql file(f->path());
        QCOMPARE(file.texts(QStringLiteral("SELECT text FROM InterviewTurn")), QStringList{text});
        QCOMPARE(storedMentorWindow(file), QStringList{text});
    }

    // A quit whose wait the opener's stream ends in, after the wait began,
    // keeps the opener in the mentor's window all the same, whether the
    // worker that would take it in is free or busy.
    void aQuitTheOpenerEndsInKeepsItsWindow_data()
    {
        QTest::addColumn<bool>("busyWorker");
        QTest::newRow("a free worker") << false;
        QTest::newRow("a busy worker") << true;
    }

    void aQuitTheOpenerEndsInKeepsItsWindow()
    {
        QFETCH(bool, busyWorker);
        Project *piece = f->activePiece();
        auto model = f->makeViewModel();
        model->onAppear();
        // Optional so that the worker is held in one row only; when set, it stays held to the end
        // of the test.
        std::optional<ThreadPoolHold> hold;
        if (busyWorker)
            hold.emplace();
        const QString text = QStringLiteral("What about the boat stays with you? ").repeated(1024);
        // The events are fed but not yet processed, so the opener still counts as running in the
        // next check. Draining events here would end it before the wait and lose the case.
        f->opener->open(text);
        QVERIFY(f->workspace().pieceWork().isRunning(piece->id(), QStringLiteral("concept.opener")));
        // The stream's end is taken in during this wait, so work that starts late, as the window
        // does, has to be covered as well.
        f->workspace().pieceWork().letRunningWorkLand(std::chrono::seconds(30));
        f->workspace().applicationWillTerminate();
        QVERIFY(!f->context().hasChanges());
        PlainSql file(f->path());
        QCOMPARE(file.texts(QStringLiteral("SELECT text FROM InterviewTurn")), QStringList{text});
        QCOMPARE(storedMentorWindow(file), QStringList{text});
    }

    // On a busy worker the writer answers the opener and the mentor's next
    // question lands before the mentor's window takes the opener in: the
    // window holds the opener before them all the same, and the file too.
    void theOpenerKeepsItsPlaceInTheWindowOnABusyWorker()
    {
        Project *piece = f->activePiece();
        auto model = f->makeViewModel();
        model->onAppear();
        const QString opener = QStringLiteral("What about the boat stays with you?");
        // With the worker held, the opener's turn is shown but its place in the window stays open
        // while two more turns follow.
        ThreadPoolHold hold;
        f->opener->open(opener);
        QTRY_COMPARE(model->turnState(), TurnState::awaitingWriter);
        model->setPendingWriterResponse(QStringLiteral("The rope."));
        model->submitWriterTurn();
        // Can be sent directly after the submit: no quality service is given here, so the mentor
        // stream has already started.
        f->discovery->reply(QStringLiteral("Whose rope was it?"));
        QTRY_COMPARE(model->visibleTurns().size(), 3);
        // The later two turns are in the window while the opener is not yet, so the opener has to
        // be put in before them afterwards. Appending it would give the mentor the conversation in
        // the wrong order.
        QCOMPARE(mentorWindow(*piece),
                 (QStringList{QStringLiteral("The rope."), QStringLiteral("Whose rope was it?")}));

        hold.release();
        const QStringList kept{opener, QStringLiteral("The rope."), QStringLiteral("Whose rope was it?")};
        // Compared as a whole list, which checks both the order and that no turn was doubled. The
        // file is read once nothing is left unsaved.
        QTRY_COMPARE(mentorWindow(*piece), kept);
        QTRY_VERIFY(!f->context().hasChanges());
        PlainSql file(f->path());
        QCOMPARE(storedMentorWindow(file), kept);
    }

    // The mentor's window takes the opener in once its turn is written: it
    // is not made beside that write, nor while the turn is first shown.
    void theOpenersWindowIsMadeOnceItsTurnIsWritten()
    {
        Project *piece = f->activePiece();
        auto model = f->makeViewModel();
        model->onAppear();
        const QString opener = QStringLiteral("What about the boat stays with you?");
        {
            // Holds the pool that writes, not the one that makes the window, so the turn's write
            // stays unfinished for the length of the block.
            ThreadPoolHold writes(writePool());
            f->opener->open(opener);
            QTRY_COMPARE(model->visibleTurns().size(), 1);
            QVERIFY(f->context().isWriting());
            // Empties the other pool and then the event queue: a window begun too early would have
            // landed by now. This makes the empty list below a proof and not a matter of timing.
            workPool()->waitForDone();
            drainEvents();
            QCOMPARE(mentorWindow(*piece), QStringList());
        }
        // The end of the block lets the write go, and the window follows without a further step
        // from the test.
        QTRY_COMPARE(mentorWindow(*piece), QStringList{opener});
    }

    // Each batch of the opener's tokens adds to its text: the view model
    // passes on what the batch added, not the whole text again.
    void theOpenerGrowsByWhatEachBatchAdds()
    {
        f->activePiece();
        auto model = f->makeViewModel();
        model->onAppear();
        // One spy counts what is appended, the other the signal for a changed body, which must
        // stay silent while the opener merely grows.
        QSignalSpy appended(model.get(), &ConceptViewModel::inflightOpenerAppended);
        QSignalSpy changed(model.get(), &ConceptViewModel::inflightChanged);
        // Joins the pieces from a given signal on. Two tokens sent together may come as one batch
        // or as two, so the test compares the joined text and not the number of signals.
        const auto added = [&appended](qsizetype from) {
            QString text;
            for (qsizetype i = from; i < appended.size(); ++i)
                text += appended.at(i).at(0).toString();
            return text;
        };
        f->opener->stream.send({OpenerPartial::OpenerToken{QStringLiteral("What ")}});
        f->opener->stream.send({OpenerPartial::OpenerToken{QStringLiteral("about ")}});
        QTRY_COMPARE(model->inflightOpenerBody(), QStringLiteral("What about "));
        QCOMPARE(added(0), QStringLiteral("What about "));
        // Remembered so that the next token can be checked alone: it must bring exactly one more
        // signal, carrying "the boat?" and not the whole sentence.
        const qsizetype batches = appended.size();
        f->opener->stream.send({OpenerPartial::OpenerToken{QStringLiteral("the boat?")}});
        QVERIFY(appended.wait());
        QCOMPARE(appended.size(), batches + 1);
        QCOMPARE(appended.last().at(0).toString(), QStringLiteral("the boat?"));
        QCOMPARE(model->inflightOpenerBody(), QStringLiteral("What about the boat?"));
        QCOMPARE(changed.size(), 0);
    }

    // A completed opener with empty text is no failure: no turn is stored, and the room asks for
    // an ordinary mentor turn instead, so the writer is not left without a question.
    void anOpenerWithoutTextFallsBackToAMentorTurn()
    {
        f->activePiece();
        auto model = f->makeViewModel();
        model->onAppear();
        OpenerResponse empty;
        f->opener->stream.send({OpenerPartial::Completed{empty}});
        f->opener->stream.finish();
        QTRY_COMPARE(f->discovery->stream.started(), 1);
        QCOMPARE(model->firstTurnPhase(), FirstTurnPhase::steadyState);
        QCOMPARE(model->turnState(), TurnState::streamingMentor);
        QVERIFY(model->visibleTurns().isEmpty());
    }

    // A failure has a way out: trying again runs the first move again, and
    // the mentor no longer shows as thinking.
    void aFailedOpenerCanBeTriedAgain()
    {
        Project *piece = f->activePiece();
        auto model = f->makeViewModel();
        model->onAppear();
        // Some text is on the way when the stream fails, to show that half an opener is neither
        // kept on screen nor stored.
        f->opener->stream.send({OpenerPartial::OpenerToken{QStringLiteral("Half")}});
        f->opener->stream.fail(LLMError::overloaded(QStringLiteral("busy")));
        QTRY_COMPARE(model->phase().kind, PhaseKind::failed);
        QCOMPARE(model->phase().message, userMessageForLLMError(LLMError::overloaded(QStringLiteral("busy"))));
        QCOMPARE(model->turnState(), TurnState::idle);
        QCOMPARE(model->firstTurnPhase(), FirstTurnPhase::steadyState);
        QCOMPARE(model->inflightOpenerBody(), QString());
        QCOMPARE(f->presence.mode(), MentorPresenceMode::listening);
        QVERIFY(piece->interviewTurns().isEmpty());

        QVERIFY(model->canTryAgain());
        model->tryAgain();
        QCOMPARE(model->phase().kind, PhaseKind::interviewing);
        // The second stream starts inside tryAgain(), so the next open() feeds the new stream and
        // not the failed one.
        QCOMPARE(f->opener->stream.started(), 2);
        f->opener->open(QStringLiteral("Tell me about it."));
        QTRY_COMPARE(model->visibleTurns().size(), 1);
    }

    // The partial reply stays visible after the failure, unlike the opener's text, and is cleared
    // when trying again starts the second stream. The retry answers the stored writer turn, so the
    // piece ends with Q, A and one reply, and no second copy of the answer.
    void aFailedReplyCanBeTriedAgain()
    {
        Project *piece = f->activePiece();
        f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("Q"), 0, f->activePromptID());
        f->turn(piece, InterviewSpeaker::writer, QStringLiteral("A"), 1, f->activePromptID());
        auto model = f->makeViewModel();
        model->onAppear();
        f->discovery->stream.send({DiscoveryPartial::TextDelta{QStringLiteral("partial")}});
        f->discovery->stream.fail(LLMError::network(QStringLiteral("offline")));
        QTRY_COMPARE(model->phase().kind, PhaseKind::failed);
        QCOMPARE(model->inflightMentorBuffer(), QStringLiteral("partial"));
        QCOMPARE(f->presence.mode(), MentorPresenceMode::listening);
        model->tryAgain();
        QCOMPARE(f->discovery->stream.started(), 2);
        QCOMPARE(model->inflightMentorBuffer(), QString());
        f->discovery->reply(QStringLiteral("Go on?"));
        QTRY_COMPARE(model->visibleTurns().size(), 3);
        QCOMPARE(model->phase().kind, PhaseKind::interviewing);
    }

    void anEmptyReplyStoresNothing()
    {
        Project *piece = f->activePiece();
        f->turn(piece, InterviewSpeaker::writer, QStringLiteral("A"), 0, f->activePromptID());
        auto model = f->makeViewModel();
        model->onAppear();
        // White space followed by the stop, without a Completed partial: the stream ends in order,
        // yet there is nothing to store. The room fails with a message, and the writer's turn
        // stays the only one.
        f->discovery->stream.send({DiscoveryPartial::TextDelta{QStringLiteral("  \n")}});
        f->discovery->stream.finish();
        QTRY_COMPARE(model->phase(),
                     ConceptViewModel::Phase::failed(
                         QStringLiteral("Scrivet didn't return a response. Try sending your turn again.")));
        QCOMPARE(model->turnState(), TurnState::idle);
        QCOMPARE(piece->interviewTurns().size(), 1);
    }

    // The writer's answer is stored trimmed, numbered after every prompt's
    // turns, and a mentor turn with the quality layer's verdict follows.
    void anAnswerStartsAMentorTurn()
    {
        Project *piece = f->activePiece();
        Prompt *other = f->prompt(piece, QStringLiteral("B"), 1);
        const QUuid shown = *f->activePromptID();
        // Ten turns of the shown prompt at 0 to 9, then five of the other at 10 to 14. The next
        // free index over the whole piece is 15, whereas counting the shown prompt alone would
        // give 10.
        for (int i = 0; i < 10; ++i)
            f->turn(piece, i % 2 ? InterviewSpeaker::writer : InterviewSpeaker::mentor, QStringLiteral("a%1").arg(i), i,
                    shown);
        for (int i = 10; i < 15; ++i)
            f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("b%1").arg(i), i, other->id());
        // Shares index 9 with the writer's "a9" but is stored later, so it sorts after it. The
        // mentor therefore spoke last, and the room waits for the writer.
        f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("last question"), 9, shown)->orderIndex.set(9);
        auto model = f->makeViewModel({.quality = true});
        model->onAppear();
        QCOMPARE(model->turnState(), TurnState::awaitingWriter);

        // A blank answer cannot be sent, and calling submit anyway changes nothing: the piece
        // keeps its 10 + 5 + 1 = 16 turns.
        model->setPendingWriterResponse(QStringLiteral("  \n "));
        QVERIFY(!model->canSubmit());
        model->submitWriterTurn();
        QCOMPARE(piece->interviewTurns().size(), 16);

        model->setPendingWriterResponse(QStringLiteral("  On the pier 🌊\n"));
        model->submitWriterTurn();
        const InterviewTurn *answer = model->visibleTurns().last();
        QCOMPARE(answer->text(), QStringLiteral("On the pier 🌊"));
        QCOMPARE(answer->orderIndex(), 15);
        QCOMPARE(answer->promptID(), shown);
        QCOMPARE(model->pendingWriterResponse(), QString());
        QCOMPARE(model->turnState(), TurnState::streamingMentor);
        QCOMPARE(f->presence.mode(), MentorPresenceMode::thinking);
        // The quality layer gets its own numbering: 5 equals the number of earlier writer turns
        // under this prompt (a1, a3, a5, a7 and a9), not the order index 15.
        QCOMPARE(f->quality->asked.back(), std::make_pair(QStringLiteral("On the pier 🌊"), qint64(5)));
        // The mentor stream waits for the verdict, because its request carries the signal. Until
        // then the room already shows the mentor as thinking.
        QCOMPARE(f->discovery->stream.started(), 0);

        QualitySignal signal;
        // A route that probes a beat must turn up as the request's current focus, besides the
        // signal being passed on whole.
        signal.routing.next = QualitySignal::Routing::Probe{BeatID::stakes};
        signal.deepeningPrompt = QStringLiteral("Ask about the rope");
        f->quality->call.succeed(signal);
        QTRY_COMPARE(f->discovery->stream.started(), 1);
        const DiscoveryStreaming::Request &request = f->discovery->requests.back();
        QCOMPARE(request.qualitySignal, signal);
        QCOMPARE(request.context.currentFocus, BeatID::stakes);
        QCOMPARE(request.context.priorTurns.back().text, QStringLiteral("On the pier 🌊"));
        QCOMPARE(model->latestDeepeningPrompt(), QStringLiteral("Ask about the rope"));

        f->discovery->reply(QStringLiteral("What did the rope feel like?"));
        QTRY_COMPARE(model->turnState(), TurnState::awaitingWriter);
        const InterviewTurn *reply = model->visibleTurns().last();
        QCOMPARE(reply->text(), QStringLiteral("What did the rope feel like?"));
        QCOMPARE(reply->orderIndex(), 16);
        QCOMPARE(reply->sufficiency(), InterviewSufficiency::growing);
        // No fragments are stored as no value, not as an empty string. The reply's index of 16
        // follows the answer's 15.
        QCOMPARE(reply->elevatedFragmentsRaw(), std::nullopt);
        QCOMPARE(model->inflightMentorBuffer(), QString());
        QCOMPARE(f->presence.mode(), MentorPresenceMode::listening);
    }

    // The quality layer is an extra: when it fails, the mentor turn starts all the same with no
    // signal in its request, and the writer's answer does not go without a reply.
    void aFailingQualityLayerLeavesTheTurnWithoutASignal()
    {
        Project *piece = f->activePiece();
        f->turn(piece, InterviewSpeaker::writer, QStringLiteral("A"), 0, f->activePromptID());
        auto model = f->makeViewModel({.quality = true});
        model->onAppear();
        f->quality->call.fail(PerTurnQualityError::parseFailed(QStringLiteral("junk")));
        QTRY_COMPARE(f->discovery->stream.started(), 1);
        QCOMPARE(f->discovery->requests.back().qualitySignal, std::nullopt);
    }

    // The prelude settles an ambiguous piece's mode before the first reply;
    // while it runs the mentor is working, so no second answer can be sent.
    void thePreludeKeepsTheComposerShut()
    {
        Project *piece = f->activePiece();
        // The mode that makes the room ask the prelude; nothing is asked yet when the room opens,
        // as the mentor spoke last.
        piece->modeRaw.set(QStringLiteral("ambiguous"));
        f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("Q"), 0, f->activePromptID());
        auto model = f->makeViewModel({.prelude = true});
        model->onAppear();
        model->setPendingWriterResponse(QStringLiteral("A toast for my sister"));
        model->submitWriterTurn();
        QCOMPARE(f->prelude->call.started(), 1);
        QCOMPARE(f->discovery->stream.started(), 0);
        QCOMPARE(model->turnState(), TurnState::streamingMentor);
        QCOMPARE(f->presence.mode(), MentorPresenceMode::thinking);
        // Typing is still allowed while the prelude runs; just sending is shut. The text stays
        // pending and is the second answer sent at the end.
        model->setPendingWriterResponse(QStringLiteral("second"));
        QVERIFY(!model->canSubmit());

        // A failed prelude settles the mode as narrative and lets the reply start. That also ends
        // the ambiguity, so the prelude's count stays at 1 for the next answer.
        f->prelude->call.fail(LLMError::network(QStringLiteral("down")));
        QTRY_COMPARE(f->discovery->stream.started(), 1);
        QCOMPARE(piece->modeRaw(), QStringLiteral("narrative"));
        f->discovery->reply(QStringLiteral("Who will be there?"));
        QTRY_COMPARE(model->turnState(), TurnState::awaitingWriter);

        // The second answer goes straight to the mentor.
        model->submitWriterTurn();
        QCOMPARE(f->prelude->call.started(), 1);
        QCOMPARE(f->discovery->stream.started(), 2);
    }

    // The opener belongs to the piece: leaving the room lets it run on, a
    // room opened meanwhile waits for it rather than asking again, and its
    // long answer lands in the piece's records and in the room.
    void anOpenerLandsForThePieceAfterTheRoomIsLeft()
    {
        Project *piece = f->activePiece();
        auto model = f->makeViewModel();
        model->onAppear();
        f->opener->stream.send({OpenerPartial::OpenerToken{QStringLiteral("Wh")}});
        QTRY_COMPARE(model->inflightOpenerBody(), QStringLiteral("Wh"));
        // The room gives up its view of the opener, so its own state is cleared at once, while the
        // stream stays open for the piece.
        model->closeInterview();
        QVERIFY(!f->opener->stream.cancelled());
        QVERIFY(!model->openerRunning());
        QCOMPARE(model->turnState(), TurnState::idle);
        QCOMPARE(model->inflightOpenerBody(), QString());

        auto second = f->makeViewModel();
        second->onAppear();
        // Still one stream in all: the second room shows the running opener as its own first move.
        QCOMPARE(f->opener->stream.started(), 1);
        QCOMPARE(second->turnState(), TurnState::streamingMentor);
        QCOMPARE(second->firstTurnPhase(), FirstTurnPhase::openerStreaming);

        OpenerResponse response;
        // 36 characters repeated 153,600 times, about 5.5 million, so that an answer of great
        // length is covered on this path too.
        response.openerText = QStringLiteral("What about the boat stays with you? ").repeated(150 * 1024);
        f->opener->stream.send({OpenerPartial::Completed{response}});
        f->opener->stream.finish();
        QTRY_COMPARE(piece->interviewTurns().size(), 1);
        QCOMPARE(piece->interviewTurns().front()->text(), response.openerText);
        QTRY_COMPARE(f->mentor().snapshot(*piece).turnCount, 1);
        QTRY_COMPARE(second->visibleTurns().size(), 1);
        QCOMPARE(second->turnState(), TurnState::awaitingWriter);
        // The closed room must not react to the landing, though its view model still exists.
        QCOMPARE(model->turnState(), TurnState::idle);
        QCOMPARE(f->discovery->stream.started(), 0);
    }

    // Leaving cancels the mentor stream: it stores, changes or starts
    // nothing afterwards.
    void cancelledWorkEndsQuietly()
    {
        Project *piece = f->activePiece();
        f->turn(piece, InterviewSpeaker::writer, QStringLiteral("A"), 0, f->activePromptID());
        auto second = f->makeViewModel();
        second->onAppear();
        f->discovery->stream.send({DiscoveryPartial::TextDelta{QStringLiteral("Half a que")}});
        QTRY_COMPARE(second->inflightMentorBuffer(), QStringLiteral("Half a que"));
        second->closeInterview();
        QVERIFY(f->discovery->stream.cancelled());
        // Gives anything still queued the chance to arrive, so the checks below would notice a
        // late store or change.
        drainEvents();
        QCOMPARE(piece->interviewTurns().size(), 1);
        // A cancelled stream must not be reported as a failure: the phase stays as it was, and
        // just the turn state goes back to idle.
        QCOMPARE(second->phase().kind, PhaseKind::interviewing);
        QCOMPARE(second->turnState(), TurnState::idle);
    }

    // A reply that lands after the writer switched prompt is stored under
    // the prompt it answers and not shown under the new one.
    void aLateReplyLandsUnderItsOwnPrompt()
    {
        Project *piece = f->activePiece();
        const QUuid first = *f->activePromptID();
        Prompt *other = f->prompt(piece, QStringLiteral("Other"), 1);
        f->turn(piece, InterviewSpeaker::writer, QStringLiteral("A"), 0, first);
        auto model = f->makeViewModel();
        model->onAppear();
        // Switches prompt while the reply is still streaming. Loading the other prompt does not
        // cancel the stream, so its reply is still to come.
        f->workspace().setActivePrompt(other);
        model->loadFromProject(*piece);
        QVERIFY(model->visibleTurns().isEmpty());

        f->discovery->reply(QStringLiteral("And then?"));
        QTRY_COMPARE(piece->interviewTurns().size(), 2);
        QVERIFY(model->visibleTurns().isEmpty());
        // Reads the turns of every prompt, since the reply is hidden from the room's own list. It
        // carries the prompt that was active when it was asked for.
        const InterviewTurn *reply = detail::allTurnsInOrder(*piece).last();
        QCOMPARE(reply->promptID(), first);
        QCOMPARE(reply->text(), QStringLiteral("And then?"));
    }

    void goingDeeperAndTakingStock()
    {
        Project *piece = f->activePiece();
        f->turn(piece, InterviewSpeaker::writer, QStringLiteral("A"), 0, f->activePromptID());
        auto model = f->makeViewModel({.quality = true});
        QVERIFY(!model->canRecenter());
        model->onAppear();
        QualitySignal signal;
        signal.deepeningPrompt = QStringLiteral("Dig into the fight");
        f->quality->call.succeed(signal);
        QTRY_COMPARE(f->discovery->stream.started(), 1);
        // The deepening prompt has already come with the signal, but going deeper stays shut until
        // the mentor has finished.
        QVERIFY(!model->canGoDeeper());
        f->discovery->reply(QStringLiteral("Q?"));
        QTRY_COMPARE(model->turnState(), TurnState::awaitingWriter);

        QVERIFY(model->canGoDeeper());
        // Uses the deepening prompt up: it moves into the request as the writer's intent and is
        // cleared, so the same prompt is not offered twice. The earlier quality signal is not sent
        // along again.
        model->goDeeper();
        QCOMPARE(model->latestDeepeningPrompt(), std::nullopt);
        QCOMPARE(f->discovery->requests.back().userIntent,
                 DiscoveryStreaming::UserIntent::deepen(QStringLiteral("Dig into the fight")));
        QCOMPARE(f->discovery->requests.back().qualitySignal, std::nullopt);
        // Ends without a Completed partial, so the turn is made from the raw text, and its
        // sufficiency reads as growing.
        f->discovery->stream.send({DiscoveryPartial::TextDelta{QStringLiteral("Deeper?")}});
        f->discovery->stream.finish();
        QTRY_COMPARE(model->turnState(), TurnState::awaitingWriter);
        QCOMPARE(model->visibleTurns().last()->sufficiency(), InterviewSufficiency::growing);

        QVERIFY(model->canRecenter());
        model->recenter();
        QCOMPARE(f->discovery->requests.back().userIntent, DiscoveryStreaming::UserIntent::takeStock());
        // Still the single call from opening the room: neither going deeper nor taking stock
        // brings a new answer to judge.
        QCOMPARE(f->quality->call.started(), 1);
    }

    // An answer typed and not sent waits for its piece and prompt when the
    // room is left (the rail drops it) or another prompt is opened, comes
    // back with them, and is sent under its own prompt only.
    void anUnsentAnswerWaitsForItsPieceAndPrompt()
    {
        Project *piece = f->activePiece();
        const QUuid first = *f->activePromptID();
        f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("What happened on the boat?"), 0, first);
        auto model = f->makeViewModel();
        model->onAppear();
        model->setPendingWriterResponse(QStringLiteral("The rope was wet and"));
        // Destroys the view model without closing the interview first, so the draft has to survive
        // that way of leaving as well.
        model.reset();

        model = f->makeViewModel();
        model->onAppear();
        QCOMPARE(model->pendingWriterResponse(), QStringLiteral("The rope was wet and"));

        Prompt *other = f->prompt(piece, QStringLiteral("Other"), 1);
        // The draft belongs to the pair of piece and prompt. The other prompt therefore starts
        // empty, and what is typed there must not replace the first one's text.
        f->workspace().setActivePrompt(other);
        model->loadFromProject(*piece);
        QCOMPARE(model->pendingWriterResponse(), QString());
        model->setPendingWriterResponse(QStringLiteral("For the other prompt"));

        // Fetched again by its id, as the test kept the first prompt's id and not the record.
        f->workspace().setActivePrompt(f->context().object<Prompt>(first));
        model->loadFromProject(*piece);
        QCOMPARE(model->pendingWriterResponse(), QStringLiteral("The rope was wet and"));
        QVERIFY(model->canSubmit());
        model->submitWriterTurn();
        InterviewTurn *sent = model->visibleTurns().last();
        QCOMPARE(sent->text(), QStringLiteral("The rope was wet and"));
        QCOMPARE(sent->promptID(), std::optional(first));

        // Sending the first prompt's answer used up that draft alone; the other prompt's text is
        // still waiting.
        f->workspace().setActivePrompt(other);
        model->loadFromProject(*piece);
        QCOMPARE(model->pendingWriterResponse(), QStringLiteral("For the other prompt"));

        // Another piece has nothing waiting.
        model.reset();
        // Makes a second piece active with a prompt of its own, so a draft kept by anything wider
        // than the piece would show up here.
        Project *second = f->activePiece(QStringLiteral("Another piece"));
        f->turn(second, InterviewSpeaker::mentor, QStringLiteral("Q"), 0, f->activePromptID());
        model = f->makeViewModel();
        model->onAppear();
        QCOMPARE(model->pendingWriterResponse(), QString());
    }

    // The manual note editor's text, likewise: back open with its text after
    // the room was left; gone once the note is saved.
    void anUnsavedManualNoteWaitsForItsPiece()
    {
        Project *piece = f->activePiece();
        f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("Q"), 0, f->activePromptID());
        auto model = f->makeViewModel();
        model->onAppear();
        model->setShowManualNoteEditor(true);
        model->setManualNoteDraft(QStringLiteral("The boat's name matters"));
        // Dropped with the editor open: both the text and the fact that the editor was open have
        // to come back.
        model.reset();

        model = f->makeViewModel();
        model->onAppear();
        QVERIFY(model->showManualNoteEditor());
        QCOMPARE(model->manualNoteDraft(), QStringLiteral("The boat's name matters"));
        // Saving clears what was waiting, so the next room opens with the editor closed and its
        // text empty. Otherwise a note already saved would be offered again.
        model->saveManualNote();
        model.reset();

        model = f->makeViewModel();
        model->onAppear();
        QVERIFY(!model->showManualNoteEditor());
        QCOMPARE(model->manualNoteDraft(), QString());
    }

private:
    std::unique_ptr<ConceptFixture> f;
};

// Runs with a QCoreApplication and no windows. An event loop is still needed, because streams,
// futures and finished writes reach the view model through it while the QTRY checks wait.
QTEST_GUILESS_MAIN(TestInterview)
#include "tst_interview.moc"
