// The end of the interview: harvest and baseline after a sufficient turn, the
// automatic extraction, the transcript, and the ways out of the room.

#include "ConceptFixture.h"
#include "HeldWordListRead.h"
#include "app/TranscriptRecord.h"
#include "model/discovery/DiscoveryHarvestRecord.h"
#include "model/project/Paragraph.h"
#include "workspace/PieceModelWork.h"

#include <QFile>
#include <QTest>
#include <QTimer>
#include <cmath>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Builds the harvest that tests hand back as the harvest service's answer and later compare with
// what was stored. Only the thread's score varies: the default 0.7 compares equal from one call to
// the next, while NaN gives a harvest that can't be stored.
DiscoveryHarvest narrative(double score = 0.7)
{
    NarrativeHarvest harvest;
    harvest.anchorScene = QStringLiteral("The pier");
    harvest.surpriseThreads = {{QStringLiteral("rope"), score, QStringLiteral("odd")}};
    return {harvest};
}

// Joins count copies of one word with single spaces, so the text holds exactly count words and has
// no space at either end; words(0) is the empty string. Tests on word limits rely on that exact
// count.
QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("word"));
    return list.join(u' ');
}

} // namespace

// Each test fills a piece through the fixture, makes a ConceptViewModel on it and then looks at
// the piece, the workspace or the transcript file. The fixture's discovery, harvest and notes
// doubles count the calls started and answer only when the test tells them to, so the state
// between two steps can be checked. Effects that arrive through the event loop are awaited with
// the QTRY_ macros; a plain QCOMPARE means that the effect must already be there.
class TestLeaving : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and again for each data row, so no turn, note
    // or active prompt carries over.
    void init() { f = std::make_unique<ConceptFixture>(); }
    // Runs after the test body has returned, when a view model held in one of its locals is
    // already gone and no longer needs the fixture.
    void cleanup() { f.reset(); }

    // The rows sit on both sides of each limit: three or four covered dimensions, two or three
    // answers. writerTurns is the total, including answers given before the dismissal, and -1
    // means never dismissed. A card dismissed at 5 stays away at 7 answers and returns at 8, three
    // answers later.
    void transitionRule_data()
    {
        QTest::addColumn<int>("dimensions");
        QTest::addColumn<int>("writerTurns");
        QTest::addColumn<int>("dismissedAt");
        QTest::addColumn<bool>("shown");
        QTest::newRow("three dimensions never") << 3 << 9 << -1 << false;
        QTest::newRow("four dimensions, two answers") << 4 << 2 << -1 << false;
        QTest::newRow("four dimensions, three answers") << 4 << 3 << -1 << true;
        QTest::newRow("dismissed at 5, 7 answers") << 6 << 7 << 5 << false;
        QTest::newRow("dismissed at 5, back at 8") << 6 << 8 << 5 << true;
    }

    void transitionRule()
    {
        QFETCH(int, dimensions);
        QFETCH(int, writerTurns);
        QFETCH(int, dismissedAt);
        QFETCH(bool, shown);
        Project *piece = f->activePiece();
        // One note per dimension, taken from the start of the case list, so the number of notes
        // equals the number of distinct dimensions covered.
        for (int d = 0; d < dimensions; ++d)
            f->note(piece, QStringLiteral("n"), allCases<CoverageDimension>()[d].value);
        int index = 0;
        f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("Q"), index++, f->activePromptID());
        // Adds a writer's answer and the mentor's next question, so the conversation ends on a
        // mentor turn however often it is called. The shared index keeps the turns numbered
        // without a gap.
        const auto answer = [&] {
            f->turn(piece, InterviewSpeaker::writer, QStringLiteral("A"), index++, f->activePromptID());
            f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("Q"), index++, f->activePromptID());
        };
        auto model = f->makeViewModel();
        if (dismissedAt >= 0) {
            // The answers up to the dismissal have to be in the piece before onAppear, because
            // keepTalking records the number of answers the model knows at that moment. With 5 and
            // 8, five are loaded, 5 is recorded and three more follow.
            for (int i = 0; i < dismissedAt; ++i)
                answer();
            model->onAppear();
            model->keepTalking();
            QCOMPARE(model->transitionDismissedAtTurn(), dismissedAt);
            for (int i = dismissedAt; i < writerTurns; ++i)
                answer();
            // The later answers went straight into the piece, past the model, so it has to load
            // them before the card is judged.
            model->loadFromProject(*piece);
        } else {
            for (int i = 0; i < writerTurns; ++i)
                answer();
            model->onAppear();
        }
        QCOMPARE(model->showsTransitionCard(), shown);
    }

    // Among these types only the cover letter skips assembly and goes straight to composition. A
    // type the program doesn't know takes the assembly route too, so an unfamiliar stored value
    // still leads to a room.
    void route_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("assembly");
        QTest::addColumn<scrivet::Phase>("phase");
        QTest::newRow("cover letter") << QStringLiteral("coverLetter") << false << scrivet::Phase::composition;
        QTest::newRow("application") << QStringLiteral("studentApplication") << true << scrivet::Phase::assembly;
        QTest::newRow("assignment") << QStringLiteral("studentSchoolAssignment") << true << scrivet::Phase::assembly;
        QTest::newRow("unknown") << QStringLiteral("sonnetCycle") << true << scrivet::Phase::assembly;
    }

    void route()
    {
        QFETCH(QString, type);
        QFETCH(bool, assembly);
        QFETCH(scrivet::Phase, phase);
        Project *piece = f->activePiece();
        piece->writingTypeRaw.set(type);
        auto model = f->makeViewModel();
        QCOMPARE(model->routesToAssembly(), assembly);
        // Leaving has two effects: the piece moves to the phase of its route, and the transcript
        // is written under a file name derived from the piece's id. The file is expected on both
        // routes.
        model->headToNextRoom();
        QCOMPARE(piece->currentPhase(), phase);
        QVERIFY(QFile::exists(QDir(f->transcriptDir.path()).filePath(TranscriptStore::fileName(piece->id()))));
    }

    // Exactly 2,000 words may still be redrafted and 2,001 may not. Paragraphs decide when there
    // are some, whatever the draft's body holds: 2,000 against a body of 5,000 passes, and 2,001
    // against a body of 10 is blocked. The body counts only when there are no paragraphs.
    void redraftLimit_data()
    {
        QTest::addColumn<int>("paragraphWords");
        QTest::addColumn<int>("bodyWords");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("2,000 words in the paragraphs") << 2000 << 5000 << false;
        QTest::newRow("2,001 words in the paragraphs") << 2001 << 10 << true;
        QTest::newRow("no paragraphs, 2,001 in the draft") << 0 << 2001 << true;
        QTest::newRow("no paragraphs, 2,000 in the draft") << 0 << 2000 << false;
    }

    void redraftLimit()
    {
        QFETCH(int, paragraphWords);
        QFETCH(int, bodyWords);
        QFETCH(bool, blocked);
        Project *piece = f->activePiece();
        auto model = f->makeViewModel();
        // Without a draft the label falls back to v1 and there is no length to block on.
        QCOMPARE(model->redraftLabel(), QStringLiteral("Re-draft from current Concept · keeps v1 in Versions"));
        QVERIFY(!model->redraftBlockedByLength());
        // The 4 returns in the label as v4. The model was made before this draft and isn't loaded
        // again, so both the label and the length check have to follow the piece as it is now.
        Draft *draft = f->draft(piece, f->activePromptID(), 4, 1);
        draft->body.set(words(bodyWords));
        // Zero means no paragraph at all rather than an empty one, which is what makes the body's
        // length count. A paragraph that is made gets the active prompt's id, the same prompt the
        // draft was made for.
        if (paragraphWords > 0) {
            Paragraph *paragraph = f->paragraph(piece, words(paragraphWords));
            paragraph->promptID.set(f->activePromptID());
        }
        QCOMPARE(model->redraftLabel(), QStringLiteral("Re-draft from current Concept · keeps v4 in Versions"));
        QCOMPARE(model->redraftBlockedByLength(), blocked);
        // Called in the blocked rows as well: the limit has to hold in the action itself, which
        // then leaves no request with the workspace.
        model->redraftFromConcept();
        QCOMPARE(f->workspace().pendingReDraftRequest().has_value(), !blocked);
    }

    void bringingThePastedDraft()
    {
        Project *piece = f->activePiece();
        f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("Q"), 0, f->activePromptID());
        // The lead-in line ends in a colon and a line break and is not part of the draft: the turn
        // has 63 words, but pastedDraft gives only the 60 after the break.
        f->turn(piece, InterviewSpeaker::writer, QStringLiteral("Here it is:\n") + words(60), 1, f->activePromptID());
        // One word shorter and later than the other turn. It must not be taken for the draft, so
        // being the newest answer is not enough.
        f->turn(piece, InterviewSpeaker::writer, words(59), 2, f->activePromptID());
        f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("Q"), 3, f->activePromptID());
        auto model = f->makeViewModel();
        model->onAppear();
        QCOMPARE(model->pastedDraft(), words(60));
        QVERIFY(model->showsMoveOnMenu());
        // Hands the text to the workspace as the opening for composition and moves the piece
        // there, so the next room can pick it up without this model.
        model->bringMyDraft();
        QCOMPARE(f->workspace().pendingCompositionOpening()->opening,
                 (CompositionOpening{CompositionOpening::WritersDraft{words(60)}}));
        QCOMPARE(piece->currentPhase(), scrivet::Phase::composition);
    }

    // A sufficient reply takes the baseline and harvests once per prompt,
    // then the automatic extraction runs once per visit.
    void aSufficientTurnHarvestsAndExtracts()
    {
        Project *piece = f->activePiece();
        f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("Q"), 0, f->activePromptID());
        f->turn(piece, InterviewSpeaker::writer, QStringLiteral("A"), 1, f->activePromptID());
        auto model = f->makeViewModel({.harvest = true});
        model->onAppear();
        // The fragment travels with the reply and is looked for again in the extraction request
        // further down.
        f->discovery->reply(QStringLiteral("Enough?"), InterviewSufficiency::sufficient, {QStringLiteral("rope")});
        QTRY_COMPARE(f->harvest->call.started(), 1);
        // The extraction waits its turn: while the harvest is unanswered, no notes call may have
        // started. It starts once the harvest has come.
        QCOMPARE(f->notes->call.started(), 0);
        f->harvest->call.succeed(narrative());
        QTRY_COMPARE(f->notes->call.started(), 1);
        QCOMPARE(piece->discoveryHarvests().size(), 1);
        QCOMPARE(piece->discoveryHarvests().front()->promptID(), f->activePromptID());
        QCOMPARE(piece->discoveryHarvests().front()->harvest(), narrative());
        QCOMPARE(f->notes->requests.front().elevatedFragments, QStringList{QStringLiteral("rope")});
        QVERIFY(model->didGateExtract());
        // An empty result is a valid answer and ends the extraction like any other.
        f->notes->call.succeed({});
        QTRY_VERIFY(!model->notesExtracting());

        model->setPendingWriterResponse(QStringLiteral("More"));
        model->submitWriterTurn();
        f->discovery->reply(QStringLiteral("Still enough."), InterviewSufficiency::sufficient);
        QTRY_COMPARE(model->turnState(), ConceptViewModel::TurnState::awaitingWriter);
        // Lets work that is still queued run first. Without it, a second harvest or extraction
        // that starts a moment late would be missed by the counts below.
        drainEvents();
        QCOMPARE(f->harvest->call.started(), 1);
        QCOMPARE(f->notes->call.started(), 1);
        // Leaving after the automatic extraction ran does not run it again.
        model->closeInterview();
        QCOMPARE(f->notes->call.started(), 1);
    }

    // The baseline is measured with the word list: a sufficient reply that
    // comes while the list is still being read takes it once the list is read.
    void theBaselineWaitsForTheWordList()
    {
        Project *piece = f->activePiece();
        f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("Q"), 0, f->activePromptID());
        f->turn(piece, InterviewSpeaker::writer, words(60), 1, f->activePromptID());
        auto model = f->makeViewModel();
        model->onAppear();
        // Has to be in place before the reply, so that the reply is sure to arrive while the list
        // is still unread; the read goes on only after release().
        test::HeldWordListRead held;
        f->discovery->reply(QStringLiteral("Enough?"), InterviewSufficiency::sufficient);
        QTRY_COMPARE(model->turnState(), ConceptViewModel::TurnState::awaitingWriter);
        drainEvents();
        // The turn itself is finished and the writer may answer again, so only the baseline is
        // held up by the list, not the conversation.
        QVERIFY(!f->mentor().snapshot(*piece).registerBaseline);

        held.release();
        QTRY_VERIFY(f->mentor().snapshot(*piece).registerBaseline);
        // The read must not run on the test's own thread, which stands for the thread the room's
        // view model lives on.
        QVERIFY(held.thread() != QThread::currentThread());
    }

    void anUnencodableHarvestIsNotStored()
    {
        Project *piece = f->activePiece();
        f->turn(piece, InterviewSpeaker::writer, QStringLiteral("A"), 0, f->activePromptID());
        auto model = f->makeViewModel({.harvest = true});
        model->onAppear();
        f->discovery->reply(QStringLiteral("Enough?"), InterviewSufficiency::sufficient);
        QTRY_COMPARE(f->harvest->call.started(), 1);
        // The call succeeds, but the NaN score can't be encoded, so nothing is stored. The
        // extraction starts all the same: a harvest that can't be kept doesn't hold up the step
        // after it.
        f->harvest->call.succeed(narrative(std::nan("")));
        QTRY_COMPARE(f->notes->call.started(), 1);
        QVERIFY(piece->discoveryHarvests().isEmpty());

        // So the next sufficient turn harvests again.
        model->setPendingWriterResponse(QStringLiteral("More"));
        model->submitWriterTurn();
        f->discovery->reply(QStringLiteral("Enough now."), InterviewSufficiency::sufficient);
        QTRY_COMPARE(f->harvest->call.started(), 2);
    }

    // The harvest belongs to the piece: leaving the room while it runs (for
    // the next room, or by the rail, which only drops the room) still stores
    // it when it comes.
    void aHarvestOutlivesTheRoom_data()
    {
        QTest::addColumn<bool>("headOn");
        QTest::newRow("heads to the next room") << true;
        QTest::newRow("the rail drops the room") << false;
    }
    void aHarvestOutlivesTheRoom()
    {
        QFETCH(bool, headOn);
        Project *piece = f->activePiece();
        // Copied before the room is left, as the stored harvest has to carry the prompt it was
        // started for.
        const std::optional<QUuid> promptID = f->activePromptID();
        f->turn(piece, InterviewSpeaker::writer, QStringLiteral("A"), 0, promptID);
        auto model = f->makeViewModel({.harvest = true});
        model->onAppear();
        f->discovery->reply(QStringLiteral("Enough?"), InterviewSufficiency::sufficient);
        QTRY_COMPARE(f->harvest->call.started(), 1);
        if (headOn)
            model->headToNextRoom();
        // Destroys the view model while the harvest is unanswered, so whatever stores the result
        // must live outside the room.
        model.reset();
        f->harvest->call.succeed(narrative());
        QTRY_COMPARE(piece->discoveryHarvests().size(), 1);
        QCOMPARE(piece->discoveryHarvests().front()->promptID(), promptID);
        QCOMPARE(piece->discoveryHarvests().front()->harvest(), narrative());
        // No changes left over means that the harvest was saved as well, not just added to the
        // piece.
        QVERIFY(!f->context().hasChanges());
    }

    // A quit lets the harvest and the mentor's note extraction still running
    // land in the piece before the last save: the quit's wait ends when they
    // have been stored.
    void runningWorkLandsWhenTheWriterQuits()
    {
        Project *piece = f->activePiece();
        const std::optional<QUuid> promptID = f->activePromptID();
        f->turn(piece, InterviewSpeaker::writer, QStringLiteral("A"), 0, promptID);
        auto model = f->makeViewModel({.harvest = true});
        model->onAppear();
        f->discovery->reply(QStringLiteral("Enough?"), InterviewSufficiency::sufficient);
        QTRY_COMPARE(f->harvest->call.started(), 1);
        // Started by hand, since the automatic extraction would wait for the harvest. Now two
        // calls are open at the same time.
        model->extractFromConversation();
        QCOMPARE(f->notes->call.started(), 1);

        // The wait below blocks this function, so the answers have to come from inside it: the
        // zero timer fires once the wait runs the event loop.
        QTimer::singleShot(0, this, [this] {
            f->harvest->call.succeed(narrative());
            f->notes->call.succeed({{QStringLiteral("The rope"), CoverageDimension::voice, std::nullopt, 0.8}});
        });
        // The hour is only an upper bound. The wait is expected to return as soon as both results
        // are stored, and a wait that sat out its time would stall the test.
        f->workspace().pieceWork().letRunningWorkLand(std::chrono::hours(1));
        QCOMPARE(piece->discoveryHarvests().size(), 1);
        QCOMPARE(piece->discoveryHarvests().front()->promptID(), promptID);
        QCOMPARE(piece->workingNotes().size(), 1);
        QCOMPARE(piece->workingNotes().front()->text(), QStringLiteral("The rope"));
        QVERIFY(!f->context().hasChanges());
    }

    void aLateHarvestLandsUnderItsOwnPrompt()
    {
        Project *piece = f->activePiece();
        // Held by value, because the active prompt changes before the harvest is answered.
        const QUuid first = *f->activePromptID();
        Prompt *other = f->prompt(piece, QStringLiteral("Other"), 1);
        f->turn(piece, InterviewSpeaker::writer, QStringLiteral("A"), 0, first);
        auto model = f->makeViewModel({.harvest = true});
        model->onAppear();
        f->discovery->reply(QStringLiteral("Enough?"), InterviewSufficiency::sufficient);
        QTRY_COMPARE(f->harvest->call.started(), 1);
        // Both the workspace and the model now stand on the other prompt while the call is open. A
        // harvest filed under the prompt active on arrival would end up under the wrong one.
        f->workspace().setActivePrompt(other);
        model->loadFromProject(*piece);
        f->harvest->call.succeed(narrative());
        QTRY_COMPARE(piece->discoveryHarvests().size(), 1);
        QCOMPARE(piece->discoveryHarvests().front()->promptID(), first);
    }

    // The transcript holds every prompt's turns in order, not only the
    // shown prompt's.
    void theTranscriptHoldsTheWholeInterview()
    {
        Project *piece = f->activePiece();
        Prompt *other = f->prompt(piece, QStringLiteral("Other"), 1);
        // The turns are added in the order 2, 1, 0 and the first of them gets the earliest time
        // last, so plain insertion order can't pass for the right one.
        f->clock().set(ConceptFixture::at(1, 5));
        f->turn(piece, InterviewSpeaker::writer, QStringLiteral("shown 2"), 2, f->activePromptID());
        f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("other 1"), 1, other->id());
        f->clock().set(ConceptFixture::at(1, 3));
        f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("shown 0"), 0, f->activePromptID());
        // The time of closing, later than the turns. It comes back as updatedAt, while createdAt
        // is the time of the earliest turn.
        f->clock().set(ConceptFixture::at(2));
        auto model = f->makeViewModel();
        model->onAppear();
        model->closeInterview();
        QFile file(QDir(f->transcriptDir.path()).filePath(TranscriptStore::fileName(piece->id())));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const TranscriptRecord record = TranscriptRecord::decoded(file.readAll());
        QStringList texts;
        for (const TranscriptRecord::Turn &turn : record.turns)
            texts.append(turn.text);
        QCOMPARE(texts, (QStringList{QStringLiteral("shown 0"), QStringLiteral("other 1"), QStringLiteral("shown 2")}));
        QCOMPARE(record.createdAt, ConceptFixture::at(1, 3));
        QCOMPARE(record.updatedAt, ConceptFixture::at(2));
    }

    void anEmptyInterviewWritesAnEmptyTranscript()
    {
        Project *piece = f->activePiece(QStringLiteral(" "));
        auto model = f->makeViewModel();
        model->closeInterview();
        QFile file(QDir(f->transcriptDir.path()).filePath(TranscriptStore::fileName(piece->id())));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const TranscriptRecord record = TranscriptRecord::decoded(file.readAll());
        QVERIFY(record.turns.isEmpty());
        // With no turn to take a time from, the two stamps have to agree.
        QCOMPARE(record.createdAt, record.updatedAt);
        // Closing normally gives the automatic extraction its chance, but there is nothing here to
        // extract from.
        QCOMPARE(f->notes->call.started(), 0);
    }

    // The room is replaced as the writer leaves, so a failed transcript and
    // the fallback folder are told in the export toast.
    void transcriptTroubleIsToldInTheToast()
    {
        f->activePiece();
        QTemporaryDir dir;
        // An ordinary file stands where the path needs a folder, so "file/inside" can't be created
        // and the export is bound to fail.
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto failing = f->makeViewModel({.transcriptFolder = dir.filePath(QStringLiteral("file/inside"))});
        failing->closeInterview();
        // Only the start is compared, as the rest depends on the error met.
        QVERIFY(f->workspace().exportToastMessage().startsWith(
            QStringLiteral("Saved turns, couldn't export transcript: ")));
        // A failed export leaves the model idle, so the writer is not kept in the room by it.
        QCOMPARE(failing->phase().kind, ConceptViewModel::PhaseKind::idle);

        // Cleared so that the next message can only come from the second model.
        f->workspace().setExportToastMessage(QString());
        auto fallback = f->makeViewModel({.fallbackFolder = f->transcriptDir.path()});
        fallback->closeInterview();
        QVERIFY(f->workspace().exportToastMessage().contains(f->transcriptDir.path()));
        // Cleared again before a second close with the same model: the fallback folder is told
        // once, not at each export.
        f->workspace().setExportToastMessage(QString());
        fallback->closeInterview();
        QCOMPARE(f->workspace().exportToastMessage(), QString());
    }

    void theMoveOnMenuGivesWayToResuming()
    {
        Project *piece = f->activePiece();
        f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("Q"), 0, f->activePromptID());
        auto model = f->makeViewModel();
        model->onAppear();
        // A lone question from the mentor is not enough; the menu appears once the writer has
        // answered.
        QVERIFY(!model->showsMoveOnMenu());
        f->turn(piece, InterviewSpeaker::writer, QStringLiteral("A"), 1, f->activePromptID());
        f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("Q"), 2, f->activePromptID());
        model->loadFromProject(*piece);
        QVERIFY(model->showsMoveOnMenu());
        Draft *draft = f->draft(piece, f->activePromptID(), 1, 1);
        // The draft has been to composition, which makes it one to resume. Resuming then takes the
        // menu's place, without another load.
        draft->visitedPhasesRaw.set(Draft::encodeVisitedPhases({scrivet::Phase::composition}));
        QVERIFY(model->resumeDraftAvailable());
        QVERIFY(!model->showsMoveOnMenu());
        model->resumeDraft();
        QCOMPARE(piece->currentPhase(), scrivet::Phase::composition);
    }

private:
    std::unique_ptr<ConceptFixture> f;
};

// The tests need an event loop for timers and replies but show no widgets, so a QCoreApplication
// will do.
QTEST_GUILESS_MAIN(TestLeaving)
#include "tst_leaving.moc"
