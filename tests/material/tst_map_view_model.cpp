/*
 * Checks how a material map scores notes against prompts, stores the fits and shows them as order,
 * cells and badges. A run goes from the view model to a controlled service that records the call
 * and leaves it waiting, so a test can move the clock or change notes before it answers or fails
 * that call. The test then awaits the run's future and looks at the notes, the view model and the
 * store context. A started run has to be ended before its test returns, because an open one keeps
 * the view model and service alive. The last tests cover the wording of percentages and project
 * titles.
 */
#include "Awaiting.h"
#include "MaterialFixture.h"
#include "PlainSql.h"
#include "material/core/MaterialMapText.h"
#include "material/core/MaterialMapViewModel.h"
#include "workspace/PieceModelWork.h"

#include <QSignalSpy>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// The setup shared by the run tests: one project with two prompts, at order 0 and 1. The fixture
// has to stay the first member, since a and b are created through it while the struct is being
// initialised.
struct Map {
    MaterialFixture fixture;
    // Shared with the view model, so a test can read the recorded calls and settle them from
    // outside.
    std::shared_ptr<ControlledFitService> service = std::make_shared<ControlledFitService>();
    Prompt *a = fixture.addPrompt(QStringLiteral("Why this college?"), 0);
    Prompt *b = fixture.addPrompt(QStringLiteral("A challenge you met"), 1);

    // Creating a view model already clears orphaned reservations and may save, so data that this
    // should see must be in place first. The work pointer is only needed where a run has to be
    // cancelled by project.
    std::shared_ptr<MaterialMapViewModel> model(PieceModelWork *work = nullptr)
    {
        return MaterialMapViewModel::create(fixture.project(), fixture.context(), service, fixture.clock(), work);
    }

    // Builds an answer for one note with a fit for both prompts. The split flag comes from
    // PromptFit::isSplitDecision rather than from the test, so the scores and the flag cannot
    // disagree. The note must still exist, as its id is read here.
    NoteFitResult result(const WorkingNote *note, double scoreA, double scoreB)
    {
        std::vector<PromptFit> fits{{a->id(), scoreA, QStringLiteral("For A.")},
                                    {b->id(), scoreB, QStringLiteral("For B.")}};
        const bool split = PromptFit::isSplitDecision(fits);
        return {note->id(), fits, split};
    }
};

} // namespace

// Qt Test runs the private slots one by one, and a slot with a _data twin once for each row. The
// class has no fields, so nothing carries over from one slot to the next.
class TestMapViewModel : public QObject {
    Q_OBJECT

private slots:
    // One note but a single prompt leaves nothing to compare. runScoring() must then hand back a
    // future that is already finished, without flipping isScoring and without calling the service.
    void nothingToMap()
    {
        MaterialFixture fixture;
        fixture.addPrompt(QStringLiteral("Only"), 0);
        fixture.addNote(QStringLiteral("n"));
        auto service = std::make_shared<ControlledFitService>();
        auto model = MaterialMapViewModel::create(fixture.project(), fixture.context(), service, fixture.clock());
        QVERIFY(!model->canMap());
        // The spy has to exist before the run is asked for, or a brief change to scoring and back
        // would go unseen.
        QSignalSpy scoring(model.get(), &MaterialMapViewModel::isScoringChanged);
        QVERIFY(model->runScoring().isFinished());
        QCOMPARE(scoring.count(), 0);
        QVERIFY(service->calls.empty());
    }

    // The prompts are inserted as 2, 0, 1, so insertion order cannot pass for the right answer.
    // The same run also shows what is sent to the service: the objective, the prompts in sorted
    // order and the dimension of each note.
    void promptsAreNumberedByOrderIndex()
    {
        MaterialFixture fixture;
        Prompt *two = fixture.addPrompt(QStringLiteral("two"), 2);
        Prompt *zero = fixture.addPrompt(QStringLiteral("zero"), 0);
        Prompt *one = fixture.addPrompt(QStringLiteral("one"), 1);
        // Set before the run, because the request is put together when runScoring() is called.
        fixture.project().objective.set(QStringLiteral("Get in"));
        fixture.addNote(QStringLiteral("n"), 0.4, CoverageDimension::voice)
            ->dimensionRaw.set(QStringLiteral("Argument"));
        fixture.addNote(QStringLiteral("m"), std::nullopt, CoverageDimension::tension);
        auto service = std::make_shared<ControlledFitService>();
        auto model = MaterialMapViewModel::create(fixture.project(), fixture.context(), service, fixture.clock());
        QCOMPARE(model->sortedPrompts(), (QList<Prompt *>{zero, one, two}));
        // The call is recorded by the time runScoring() returns, so it can be inspected without
        // waiting. The future is kept to close the run at the end.
        const QFuture<void> run = model->runScoring();
        QCOMPARE(service->calls.size(), size_t(1));
        const auto &call = service->calls.front();
        QCOMPARE(call.objective, std::optional(QStringLiteral("Get in")));
        QCOMPARE(call.prompts.front().id, zero->id());
        // The raw text "Argument" is not accepted as a dimension, so the first note is sent
        // without one; the voice value it was created with is gone. The second note goes out under
        // the name "tension".
        QCOMPARE(call.notes[0].dimension, std::nullopt);
        QCOMPARE(call.notes[1].dimension, std::optional(QStringLiteral("tension")));
        // A run left open would keep the view model and the service alive.
        service->fail(LLMError::network(QStringLiteral("down")));
        QVERIFY(awaitFuture(run));
    }

    // Fits are dated by the start of the run, not by the arrival of the answer, and the notes of
    // one run share that instant. This is what lets a note written in between count as newer than
    // the map.
    void aRunStoresFitsWithOneInstant()
    {
        Map map;
        WorkingNote *first = map.fixture.addNote(QStringLiteral("first"));
        WorkingNote *second = map.fixture.addNote(QStringLiteral("second"));
        auto model = map.model();
        // Read before the run starts; the clock moves on by 60000 before the answer, so a date
        // taken on arrival would differ and fail the comparisons.
        const QDateTime started = map.fixture.clock().now();
        const QFuture<void> run = model->runScoring();
        QVERIFY(model->isScoring());
        model->runScoring(); // ignored while the first waits
        QCOMPARE(map.service->calls.size(), size_t(1));
        map.fixture.clock().advance(60000);
        // The second note is answered with an empty list of fits. It still gets the date of the
        // run, which marks it as handled rather than as never scored.
        map.service->answer({map.result(first, 0.9, 0.2), {second->id(), {}, false}});
        QVERIFY(awaitFuture(run));
        QVERIFY(!model->isScoring());
        QCOMPARE(first->fitComputedAt(), std::optional(started));
        QCOMPARE(second->fitComputedAt(), std::optional(started));
        QCOMPARE(first->promptFits().size(), size_t(2));
        QVERIFY(second->promptFits().empty());
        QCOMPARE(model->lastComputedAt(), std::optional(started));
        QVERIFY(!model->isStale());
        // The run has saved its own results, so nothing is left pending in the context.
        QVERIFY(!map.fixture.context().hasChanges());
        // A note that got no fits shows no cells and no best-fit badge.
        QVERIFY(model->cells(*second).empty());
        QVERIFY(model->badges(*second).empty());
    }

    // A note written while the model works is newer than the map: it was
    // not sent, so the map must show as stale.
    void aNoteAddedDuringTheRunMakesTheMapStale()
    {
        Map map;
        WorkingNote *first = map.fixture.addNote(QStringLiteral("first"));
        auto model = map.model();
        const QFuture<void> run = model->runScoring();
        // Without this step the late note and the start of the run would carry the same time, and
        // the test could not tell which is newer.
        map.fixture.clock().advance(1);
        WorkingNote *late = map.fixture.addNote(QStringLiteral("late"));
        // Only the first note was in the request, so only that one is answered; the late note must
        // stay undated.
        map.service->answer({map.result(first, 0.5, 0.5)});
        QVERIFY(awaitFuture(run));
        QVERIFY(!late->fitComputedAt());
        QVERIFY(model->isStale());
    }

    // Results land on the notes read again by id; a note deleted while the
    // model worked is skipped, the others are stored.
    void aNoteDeletedDuringTheRunIsSkipped()
    {
        Map map;
        WorkingNote *kept = map.fixture.addNote(QStringLiteral("kept"));
        WorkingNote *doomed = map.fixture.addNote(QStringLiteral("doomed"));
        // The id is copied while the note is alive, since the pointer must not be used once the
        // note has been removed and saved.
        const QUuid doomedID = doomed->id();
        // Puts both notes in the store first, so that the later removal deletes a saved note and
        // not one that was merely pending.
        QVERIFY(map.fixture.context().save());
        auto model = map.model();
        const QFuture<void> run = model->runScoring();
        // Built before the removal because result() reads the note's id. The answer can then still
        // name a note that is gone by the time it arrives.
        const NoteFitResult doomedResult = map.result(doomed, 0.1, 0.1);
        map.fixture.context().remove(doomed);
        QVERIFY(map.fixture.context().save());
        map.service->answer({map.result(kept, 0.7, 0.1), doomedResult});
        QVERIFY(awaitFuture(run));
        QVERIFY(kept->fitComputedAt());
        // The late result must not bring the deleted note back, nor leave a change waiting in the
        // context.
        QVERIFY(!map.fixture.context().object<WorkingNote>(doomedID));
        QVERIFY(!map.fixture.context().hasChanges());
        QCOMPARE(map.fixture.project().workingNotes().size(), 1);
    }

    // The answer may cover fewer notes than the project holds. A note it does not mention keeps
    // both its fits and their date, instead of being emptied or given the new date.
    void notesBeyondTheBudgetKeepWhatTheyHad()
    {
        Map map;
        WorkingNote *scored = map.fixture.addNote(QStringLiteral("scored"));
        WorkingNote *left = map.fixture.addNote(QStringLiteral("left"));
        // Dated one day back, so the old date stays clearly apart from that of the new run.
        left->setPromptFits({{map.a->id(), 0.3, QStringLiteral("old")}}, map.fixture.clock().now().addDays(-1));
        auto model = map.model();
        const QFuture<void> run = model->runScoring();
        map.service->answer({map.result(scored, 0.5, 0.5)});
        QVERIFY(awaitFuture(run));
        QCOMPARE(left->promptFits().front().rationale, QStringLiteral("old"));
        QVERIFY(*left->fitComputedAt() < *scored->fitComputedAt());
    }

    // The failure number picks a branch of the switch in failuresAreWorded(), so the two lists
    // must change together. opensSettings is true for just two rows, the missing key and the
    // missing tool; a rejected key does not set it.
    void failuresAreWorded_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<bool>("opensSettings");
        QTest::newRow("missing key") << 0 << QStringLiteral("Add your API key in settings, then try mapping again.")
                                     << true;
        QTest::newRow("rejected key") << 1 << QStringLiteral("Your API key was rejected \u2014 check it and try again.")
                                      << false;
        // Rate limited and overloaded are separate errors that share one sentence, and so do
        // network and server below. Each has its own row, so that both stay mapped to it.
        QTest::newRow("rate limited") << 2
                                      << QStringLiteral("The model is busy right now. Try mapping again in a moment.")
                                      << false;
        QTest::newRow("overloaded") << 3
                                    << QStringLiteral("The model is busy right now. Try mapping again in a moment.")
                                    << false;
        QTest::newRow("network") << 4
                                 << QStringLiteral(
                                        "Couldn't map your material \u2014 a network or service error. Try again.")
                                 << false;
        QTest::newRow("server") << 5
                                << QStringLiteral(
                                       "Couldn't map your material \u2014 a network or service error. Try again.")
                                << false;
        QTest::newRow("cancelled") << 6 << QStringLiteral("Mapping was cancelled.") << false;
        // Row 7 has no case label of its own and falls to the default branch, which throws
        // something other than an LLMError.
        QTest::newRow("something else") << 7 << QStringLiteral("Couldn't map your material. Try again.") << false;
        // No retry helps a missing tool: the sentence names it and Settings.
        QTest::newRow("the command-line tool missing")
            << 8
            << QStringLiteral("Claude CLI not found. Install Claude Code, or switch Settings → Model calls to the "
                              "Anthropic API.")
            << true;
    }

    // Runs one failure from start to finish: the sentence is shown, scoring stops, the fits from
    // the earlier run survive and nothing is left unsaved. A second run then shows that the old
    // error does not linger.
    void failuresAreWorded()
    {
        QFETCH(int, failure);
        QFETCH(QString, sentence);
        QFETCH(bool, opensSettings);
        Map map;
        WorkingNote *note = map.fixture.addNote(QStringLiteral("n"));
        note->setPromptFits({{map.a->id(), 0.3, QStringLiteral("old")}}, map.fixture.clock().now());
        // Saved before the run, so that the later hasChanges() check speaks of the run alone and
        // not of this setup.
        QVERIFY(map.fixture.context().save());
        auto model = map.model();
        const QFuture<void> run = model->runScoring();
        switch (failure) {
        case 0: map.service->fail(LLMError::missingAPIKey()); break;
        case 1: map.service->fail(LLMError::unauthorized(QStringLiteral("no"))); break;
        case 2: map.service->fail(LLMError::rateLimited(QStringLiteral("slow"))); break;
        case 3: map.service->fail(LLMError::overloaded(QStringLiteral("busy"))); break;
        case 4: map.service->fail(LLMError::network(QStringLiteral("down"))); break;
        case 5: map.service->fail(LLMError::server(500, QStringLiteral("boom"))); break;
        case 8: map.service->fail(LLMError::toolMissing()); break;
        // A cancellation does not arrive as an error from the service. Cancelling only marks the
        // future, and finish() then ends it so that the waiting run can go on; without it the
        // await below would not complete.
        case 6:
            map.service->calls.back().promise->future().cancel();
            map.service->calls.back().promise->finish();
            break;
        default: map.service->fail(std::runtime_error("odd")); break;
        }
        QVERIFY(awaitFuture(run));
        QCOMPARE(model->scoreError(), std::optional(sentence));
        QCOMPARE(model->scoreErrorOpensSettings(), opensSettings);
        QVERIFY(!model->isScoring());
        QCOMPARE(note->promptFits().front().rationale, QStringLiteral("old"));
        QVERIFY(!map.fixture.context().hasChanges());

        // The next run clears the sentence as it starts.
        QSignalSpy errors(model.get(), &MaterialMapViewModel::scoreErrorChanged);
        const QFuture<void> next = model->runScoring();
        // Counted before the second call is answered, so the change can only come from the start
        // of the run.
        QCOMPARE(errors.count(), 1);
        QVERIFY(!model->scoreError());
        QVERIFY(!model->scoreErrorOpensSettings());
        // A run left open would keep the view model and the service alive.
        map.service->fail(LLMError::network(QStringLiteral("down")));
        QVERIFY(awaitFuture(next));
    }

    // The test's only pointer to the view model goes away while the call is still waiting. The run
    // must hold what it needs by itself, so that a later answer is still stored on the note.
    void aRunOutlivesItsSheet()
    {
        Map map;
        WorkingNote *note = map.fixture.addNote(QStringLiteral("n"));
        // Declared outside the block, so the future can be awaited after the view model's owner
        // has let go.
        QFuture<void> run;
        {
            auto model = map.model();
            run = model->runScoring();
        }
        map.service->answer({map.result(note, 0.8, 0.1)});
        QVERIFY(awaitFuture(run));
        QVERIFY(note->fitComputedAt());
    }

    // The run is registered under the project's id, which lets other code cancel it without
    // knowing the view model. Here the run is cancelled first and the project removed after, and
    // the view model must cope with being left without its project.
    void deletingThePieceCancelsTheRun()
    {
        Map map;
        map.fixture.addNote(QStringLiteral("n"));
        // Declared before the view model, which is given a plain pointer to it, so it is destroyed
        // after the test's own hold on the model.
        PieceModelWork work;
        auto model = map.model(&work);
        const QFuture<void> run = model->runScoring();
        QCOMPARE(work.runningCount(map.fixture.project().id()), 1);
        work.cancelFor(map.fixture.project().id());
        // Cancelling does not finish the promise; the service side still has to, or the run would
        // keep waiting.
        map.service->calls.back().promise->finish();
        map.fixture.context().remove(&map.fixture.project());
        QVERIFY(awaitFuture(run));
        QVERIFY(!model->isScoring());
        // There were two prompts and a note a moment ago, so this must turn false because of the
        // removal.
        QVERIFY(!model->canMap());
    }

    // Three cases in turn: a project that was never mapped is not stale, editing a scored note
    // does not make it stale, and a new note without a score does.
    void staleness()
    {
        Map map;
        WorkingNote *note = map.fixture.addNote(QStringLiteral("n"));
        auto model = map.model();
        QVERIFY(!model->isStale());
        // An empty list with a date is enough to count as mapped, as after a run that found no
        // fit.
        note->setPromptFits({}, map.fixture.clock().now());
        map.fixture.clock().advance(1000);
        note->text.set(QStringLiteral("edited"));
        QVERIFY(!model->isStale());
        map.fixture.addNote(QStringLiteral("new"));
        QVERIFY(model->isStale());
    }

    // Toggling an unreserved note reserves it, toggling it for another prompt moves it, and
    // toggling it for the same prompt clears it. A note therefore holds one reservation at most,
    // and these changes are saved at once.
    void reservations()
    {
        Map map;
        WorkingNote *note = map.fixture.addNote(QStringLiteral("n"));
        auto model = map.model();
        model->toggleReservation(*note, map.a->id());
        QCOMPARE(note->assignedPromptID(), std::optional(map.a->id()));
        QVERIFY(!map.fixture.context().hasChanges());
        model->toggleReservation(*note, map.b->id());
        QCOMPARE(note->assignedPromptID(), std::optional(map.b->id()));
        model->toggleReservation(*note, map.b->id());
        QVERIFY(!note->assignedPromptID());
        // A fresh id belongs to no prompt of the project, so the note must stay unreserved.
        model->reserve(*note, QUuid::createUuid());
        QVERIFY(!note->assignedPromptID());
        QVERIFY(!map.fixture.context().hasChanges());
    }

    // A save that fails keeps the change pending and says so; the next one
    // that succeeds writes it and clears the sentence.
    void aFailedSaveIsKeptAndTold()
    {
        Map map;
        WorkingNote *note = map.fixture.addNote(QStringLiteral("n"));
        QVERIFY(map.fixture.context().save());
        auto model = map.model();
        {
            // A second connection to the same store file takes the exclusive lock, which makes the
            // context's save fail for as long as the transaction is open.
            PlainSql other(map.fixture.storePath());
            QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            model->reserve(*note, map.a->id());
            QVERIFY(model->saveError());
            QCOMPARE(note->assignedPromptID(), std::optional(map.a->id()));
            QVERIFY(map.fixture.context().hasChanges());
            // The lock has to be released before the next reserve(), or that save would fail as
            // well.
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        model->reserve(*note, map.b->id());
        QVERIFY(!model->saveError());
        QVERIFY(!map.fixture.context().hasChanges());
    }

    // Opening the map drops reservations whose prompt no longer exists and keeps the others. It
    // saves only if it changed something, so a second opening writes nothing.
    void orphanedReservationsClearOnOpening()
    {
        Map map;
        WorkingNote *orphan = map.fixture.addNote(QStringLiteral("orphan"));
        WorkingNote *kept = map.fixture.addNote(QStringLiteral("kept"));
        Prompt *gone = map.fixture.addPrompt(QStringLiteral("gone"), 2);
        // A reservation is just the prompt's id, so removing the prompt does not clear it by
        // itself.
        orphan->assignedPromptID.set(gone->id());
        kept->assignedPromptID.set(map.a->id());
        map.fixture.context().remove(gone);
        QVERIFY(map.fixture.context().save());
        // Attached after the setup has been saved, so the count covers only the saves made by
        // opening the map.
        QSignalSpy saves(&map.fixture.context(), &store::Context::didSave);
        auto model = map.model();
        QVERIFY(!orphan->assignedPromptID());
        QCOMPARE(kept->assignedPromptID(), std::optional(map.a->id()));
        QCOMPARE(saves.count(), 1);
        auto again = map.model();
        QCOMPARE(saves.count(), 1);
    }

    // Without a filter the notes go by fit score: high, low at 0.4, the two ties at 0.3, then
    // reservedB at 0.1, with the unscored note last. Between equals the one added later comes
    // first.
    void order()
    {
        Map map;
        WorkingNote *low = map.fixture.addNote(QStringLiteral("low"));
        WorkingNote *none = map.fixture.addNote(QStringLiteral("none"));
        WorkingNote *high = map.fixture.addNote(QStringLiteral("high"));
        WorkingNote *reservedB = map.fixture.addNote(QStringLiteral("reserved for B"));
        WorkingNote *tieOld = map.fixture.addNote(QStringLiteral("tie old"), 0.5);
        WorkingNote *tieNew = map.fixture.addNote(QStringLiteral("tie new"), 0.5);
        const QDateTime at = map.fixture.clock().now();
        low->setPromptFits({{map.a->id(), 0.4, {}}}, at);
        high->setPromptFits({{map.a->id(), 0.9, {}}, {map.b->id(), 0.95, {}}}, at);
        reservedB->setPromptFits({{map.a->id(), 0.1, {}}}, at);
        reservedB->assignedPromptID.set(map.b->id());
        tieOld->setPromptFits({{map.a->id(), 0.3, {}}}, at);
        tieNew->setPromptFits({{map.a->id(), 0.3, {}}}, at);
        auto model = map.model();
        QCOMPARE(model->orderedNotes(), (QList<WorkingNote *>{high, low, tieNew, tieOld, reservedB, none}));
        // With the filter on B, the note reserved for B leads although it has no score there, and
        // high follows with 0.95. The rest have no score for B, so low's 0.4 for A no longer helps
        // and they run from the last added to the first.
        model->setPromptFilter(map.b->id());
        QCOMPARE(model->orderedNotes(), (QList<WorkingNote *>{reservedB, high, tieNew, tieOld, none, low}));
    }

    // The fits are stored with B first, while cells follow the order of the prompts, so cells[0]
    // is A. Both score 0.6, which makes the note a split decision as well as giving it a best-fit
    // badge.
    void cellsAndBadges()
    {
        Map map;
        // 0.625 is exactly 62.5 percent, so the badge shows that a half rounds up to 63.
        WorkingNote *note = map.fixture.addNote(QStringLiteral("n"), 0.625);
        note->setPromptFits({{map.b->id(), 0.6, QStringLiteral("Strong.")}, {map.a->id(), 0.6, {}}},
                            map.fixture.clock().now());
        note->assignedPromptID.set(map.a->id());
        auto model = map.model();
        model->setPromptFilter(map.b->id());
        const std::vector<NoteBadge> badges = model->badges(*note);
        QCOMPARE(badges,
                 (std::vector<NoteBadge>{{NoteBadge::Kind::surprise, QStringLiteral("Surprise 63%")},
                                         {NoteBadge::Kind::bestFit, QStringLiteral("Best fit \u00B7 Prompt 2")},
                                         {NoteBadge::Kind::splitDecision, QStringLiteral("Split decision")}}));
        const std::vector<FitCell> cells = model->cells(*note);
        QCOMPARE(cells.size(), size_t(2));
        QCOMPARE(cells[0].label(), QStringLiteral("P1"));
        QVERIFY(cells[0].isAssigned);
        QVERIFY(!cells[0].isFiltered);
        // A was scored but came without a rationale, so its help text is empty. The hint to
        // reserve is kept for a cell without a score, as checked below.
        QCOMPARE(cells[0].helpText(), QStringLiteral(""));
        QCOMPARE(cells[1].helpText(), QStringLiteral("Strong."));
        QVERIFY(cells[1].isFiltered);
        // A score of 0.6 already counts as strong.
        QVERIFY(cells[1].isStrong());
        QCOMPARE(cells[0].accessibleHint(), QStringLiteral("Reserved here. Activate to clear."));

        // A prompt added after the run: its cell is not scored.
        Prompt *c = map.fixture.addPrompt(QStringLiteral("C"), 2);
        // Cells are worked out anew on each call, so the new prompt appears without another run.
        // Its order of 2 makes it the last cell and Prompt 3.
        const FitCell unscored = model->cells(*note).back();
        QCOMPARE(unscored.promptID, c->id());
        QCOMPARE(unscored.scoreText(), QStringLiteral("\u2014"));
        QCOMPARE(unscored.scoreDescription(), QStringLiteral("not scored"));
        QCOMPARE(unscored.helpText(), QStringLiteral("Tap to reserve this note for Prompt 3"));
        QVERIFY(!unscored.isStrong());
    }

    // 0.125 and 0.625 are exact in binary, so they are true halves, 12.5 and 62.5. They must give
    // 13 and 63, where rounding to the even neighbour would give 12 and 62.
    void texts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("percent");
        QTest::newRow("0.125") << 0.125 << qint64(13);
        QTest::newRow("0.625") << 0.625 << qint64(63);
        QTest::newRow("0.59") << 0.59 << qint64(59);
        QTest::newRow("1") << 1.0 << qint64(100);
        QTest::newRow("0") << 0.0 << qint64(0);
    }

    // Checks the number on its own and again through a cell, so the spoken description cannot
    // drift from the percentage.
    void texts()
    {
        QFETCH(double, value);
        QFETCH(qint64, percent);
        QCOMPARE(MaterialMapText::percent(value), percent);
        FitCell cell;
        cell.score = value;
        QCOMPARE(cell.scoreDescription(), QString::number(percent) + QStringLiteral(" percent"));
    }

    // A title of nothing but white space falls back to the placeholder, and any other loses the
    // white space at its ends.
    void projectTitle()
    {
        QCOMPARE(MaterialMapText::projectTitle(QStringLiteral("  \n ")), QStringLiteral("Untitled project"));
        QCOMPARE(MaterialMapText::projectTitle(QStringLiteral(" Essays\n")), QStringLiteral("Essays"));
    }
};

// Runs on a core application without a GUI. The moc output is included after it because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestMapViewModel)
#include "tst_map_view_model.moc"
