/*
 * Runs review passes from request to outcome through the room's view model, with a scripted server
 * answering in place of a live one. A typical test stores paragraphs, queues a reply, calls
 * runReviewPass and lets the event loop turn until the pass has ended; then it checks the phase,
 * the stored result and the notes. The pass is asynchronous, so its outcome can't be read straight
 * after the call. The harness is a member rebuilt before each test, while the fixture with its
 * workspace and room is local to the test and so goes first.
 */
#include "ApiClientHarness.h"
#include "CompositionFixture.h"
#include "composition/core/CompositionMargin.h"
#include "composition/services/DraftReviewService.h"
#include "model/critique/ReviewChange.h"
#include "model/critique/ReviewNote.h"
#include "model/critique/ReviewResult.h"
#include "model/project/Project.h"
#include "workspace/PieceModelWork.h"

using namespace scrivet;
using namespace scrivet::test;
namespace margin = CompositionMargin;
using ReviewPhase = CompositionViewModel::ReviewPhase;

class TestCompositionReview : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiClientHarness> harness;

    // Fills in the review service alone and leaves the other services at their defaults. The
    // service is given the client of the current harness, so this must be called after init() has
    // built one.
    CompositionViewModel::Services services()
    {
        CompositionViewModel::Services services;
        services.reviewService = std::make_shared<DraftReviewService>(harness->client);
        return services;
    }

    // Stores the paragraphs under the first prompt before the room appears, so the room opens on
    // text that is already there. Positions start at 0 here, while a reply counts paragraphs from
    // 1: index 1 is the one a change calls "2".
    CompositionViewModel &room(CompositionFixture &f, const QStringList &paragraphs)
    {
        for (qsizetype i = 0; i < paragraphs.size(); ++i)
            f.paragraph(paragraphs.at(i), i, f.first);
        // QVERIFY leaves its function with a plain return, which a function returning a reference
        // can't have, so the check sits in a lambda. A failed save is recorded as a test failure,
        // but room() itself carries on.
        [&] { QVERIFY(f.context().save()); }();
        return f.appear(services());
    }

    // Queues one event stream that carries the whole text. Call it before the pass starts, so the
    // answer is waiting when the request comes in.
    void reply(const QString &text)
    {
        harness->server.enqueue(ScriptedReply::eventStream({StreamEvents::textStream({text})}));
    }

    // Turns the event loop until the phase is something other than generating, for ten seconds at
    // most. On a timeout the macro returns from settle alone; the failure is recorded and the
    // caller still runs its next checks.
    static void settle(CompositionViewModel &model)
    {
        QTRY_VERIFY_WITH_TIMEOUT(model.reviewPhase() != ReviewPhase::generating(), 10000);
    }

private slots:
    // Qt Test calls this before each test function and each data row, so a reply left in the queue
    // or a request recorded by one can't reach the next.
    void init() { harness = std::make_unique<ApiClientHarness>(); }

    // A pass with a note: stored, shown, applied as one named edit with a
    // pair of versions; the note goes.
    void passAndApply()
    {
        CompositionFixture f;
        CompositionViewModel &model =
            room(f, {QStringLiteral("Alpha one."), QStringLiteral("Beta two."), QStringLiteral("Gamma three.")});
        auto *note = f.context().insert(std::make_unique<ReviewNote>(QStringLiteral("Beta"), QStringLiteral("Sharper"),
                                                                     1, f.first->id(), f.clock()));
        note->project.set(f.piece);
        model.setPendingReviewNotes({note});
        // Three changes against three paragraphs: a revise of 2, a delete of 3, and a revise of 9,
        // which has no target. The first two become changes of the result, and the third survives
        // only as the sentence in droppedReport().
        reply(QStringLiteral("<changes><change kind=\"revise\" paragraph=\"2\">Beta, sharper.</change>"
                             "<change kind=\"delete\" paragraph=\"3\"/>"
                             "<change kind=\"revise\" paragraph=\"9\">x</change></changes>"));
        model.runReviewPass(QStringLiteral("  cut about 125 words  "));
        // The phase is already generating when the call returns, before any event is handled.
        // settle() relies on this: with the old phase still in place it would return at once.
        QCOMPARE(model.reviewPhase(), ReviewPhase::generating());
        settle(model);
        QCOMPARE(model.reviewPhase(), ReviewPhase::reviewing());
        ReviewResult *result = model.reviewResult();
        QVERIFY(result);
        QCOMPARE(result->promptID(), f.first->id());
        QCOMPARE(result->requestNote(), QStringLiteral("cut about 125 words"));
        QCOMPARE(result->droppedReport(),
                 QStringLiteral("A revise named \u00B69, but the draft has 3 paragraphs, so it was left out."));
        const QList<ReviewChange *> changes = result->orderedChanges();
        QCOMPARE(changes.size(), 2);
        // A revise arrives accepted and a delete arrives declined, so a paragraph is not cut until
        // the writer toggles the change.
        QVERIFY(changes.at(0)->accepted());
        QVERIFY(!changes.at(1)->accepted());
        QVERIFY(model.reviewChangeWillApply(*changes.at(0)));
        QVERIFY(!model.reviewChangeWillApply(*changes.at(1)));
        // A finished review isn't offered for another run; endings() ties that offer to a result
        // marked incomplete.
        QVERIFY(!margin::canRunReviewAgain(model));

        // The writer edits ¶2 meanwhile: stale until confirmed.
        f.type(QStringLiteral("Alpha one.\n\nBeta two!\n\nGamma three."));
        QVERIFY(margin::isReviewChangeStale(model, *changes.at(0)));
        // Accepting isn't enough once the paragraph has moved on from "Beta two." to "Beta two!":
        // the change is held back so it can't overwrite words it was not written for. Confirming
        // lets it apply again without a new toggle.
        QVERIFY(!model.reviewChangeWillApply(*changes.at(0)));
        QCOMPARE(margin::currentTextForReviewChange(model, *changes.at(0)), QStringLiteral("Beta two!"));
        margin::confirmStaleReviewChange(model, *changes.at(0));
        QVERIFY(model.reviewChangeWillApply(*changes.at(0)));
        model.toggleReviewChange(*changes.at(1));
        QVERIFY(changes.at(1)->accepted());

        // Counted before applying, because applying adds two versions: the text as it stood and
        // the text with the changes, named v1 and v2 in the toast.
        const qint64 versions = f.piece->liveDrafts().size();
        model.applyReviewChanges();
        // The confirmed revise replaces "Beta two!" and the toggled delete takes out "Gamma
        // three.", which leaves two paragraphs in the editor and, below, the same two in the
        // store.
        QCOMPARE(model.editorBuffer(), QStringLiteral("Alpha one.\n\nBeta, sharper."));
        // The pending edit holds the text after the change, not the text it replaced, together
        // with the name of the edit.
        QCOMPARE(model.pendingUndoableEdit(),
                 (CompositionViewModel::UndoableEdit{QStringLiteral("Alpha one.\n\nBeta, sharper."),
                                                     QStringLiteral("Apply Review Changes")}));
        QCOMPARE(f.stored(f.first), QStringList({QStringLiteral("Alpha one."), QStringLiteral("Beta, sharper.")}));
        QCOMPARE(f.piece->liveDrafts().size(), versions + 2);
        QCOMPARE(f.workspace().draftVersionToastMessage(),
                 QStringLiteral("v1 preserved \u00B7 applying critique to v2"));
        QCOMPARE(model.reviewPhase(), ReviewPhase::building());
        QVERIFY(!model.reviewResult());
        QVERIFY(model.pendingReviewNotes().isEmpty());
        QVERIFY(f.piece->reviewNotes().isEmpty());
        QVERIFY(f.piece->reviewResults().isEmpty());

        // The request carried the note and the request note.
        const QString body = QString::fromUtf8(harness->server.requests().first().body);
        QVERIFY(body.contains(QStringLiteral("Sharper")));
        QVERIFY(body.contains(QStringLiteral("cut about 125 words")));
    }

    void endings_data()
    {
        // A count of -1 stands for no result at all, which is not the same as 0, a result with
        // nothing to apply. Plain prose fails the pass, but a reply whose single change names
        // paragraph 7 of a one-paragraph draft still counts as a review.
        QTest::addColumn<QString>("text");
        QTest::addColumn<ReviewPhase>("phase");
        QTest::addColumn<int>("changes");
        QTest::newRow("nothing to change") << QStringLiteral("<changes></changes>") << ReviewPhase::reviewing() << 0;
        QTest::newRow("prose") << QStringLiteral("I would cut the ending.")
                               << ReviewPhase::failed(QStringLiteral(
                                      "Scrivet stopped before any change arrived, so nothing was changed. Your notes "
                                      "are still here \u2014 try again."))
                               << -1;
        QTest::newRow("only left out") << QStringLiteral("<changes><change kind=\"delete\" paragraph=\"7\"/></changes>")
                                       << ReviewPhase::reviewing() << 0;
        // The closing changes tag never comes, yet the change before it is whole, so it is kept
        // and the pass ends in a review instead of a failure.
        QTest::newRow("cut off with a change")
            << QStringLiteral("<changes><change kind=\"revise\" paragraph=\"1\">Alpha!!</change>")
            << ReviewPhase::reviewing() << 1;
    }

    void endings()
    {
        QFETCH(QString, text);
        QFETCH(ReviewPhase, phase);
        QFETCH(int, changes);
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("Alpha.")});
        reply(text);
        model.runReviewPass();
        settle(model);
        QCOMPARE(model.reviewPhase(), phase);
        QVERIFY(!model.reviewTask());
        // A failed pass has no result, so the test must stop here before the checks below
        // dereference it.
        if (changes < 0) {
            QVERIFY(!model.reviewResult());
            return;
        }
        QCOMPARE(model.reviewResult()->orderedChanges().size(), changes);
        // Running again is offered exactly when the result is marked incomplete, whatever the
        // number of changes in it.
        QCOMPARE(margin::canRunReviewAgain(model), model.reviewResult()->incomplete());
    }

    // A pass that ends after its room lost the workspace never stays
    // generating; its result is still stored for its piece.
    void noWorkspaceStopsWaiting()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("Alpha.")});
        harness->server.enqueue(
            ScriptedReply::eventStream({StreamEvents::textStream({QStringLiteral("<changes></changes>")})}, 100));
        model.runReviewPass();
        // No event is handled between the start and this line, so the pass is still under way when
        // the room loses its workspace.
        model.setWorkspace(nullptr);
        settle(model);
        // The reply was a valid, empty review, but the room goes back to building and not to
        // reviewing. The result is found on the piece.
        QCOMPARE(model.reviewPhase(), ReviewPhase::building());
        QVERIFY(!model.reviewTask());
        QCOMPARE(f.piece->reviewResults().size(), 1);
    }

    // The writer leaves the room (or puts the piece in the Trash) while the
    // pass runs: it still ends, its result is stored for its piece and shown
    // on return; a failure is said on return, with the notes still pending.
    void aPassOutlivesTheRoom_data()
    {
        // The word picks the path through the test: "landed" waits with no room open, "running"
        // reopens at once, "fails" swaps the reply for prose, and "trashed" moves the piece away
        // and back around the wait.
        QTest::addColumn<QString>("how");
        QTest::addColumn<ReviewPhase>("phase");
        QTest::newRow("back after it landed") << u"landed"_qs << ReviewPhase::reviewing();
        QTest::newRow("back while it runs") << u"running"_qs << ReviewPhase::reviewing();
        QTest::newRow("it fails while away")
            << u"fails"_qs
            << ReviewPhase::failed(QStringLiteral("Scrivet stopped before any change arrived, so nothing was "
                                                  "changed. Your notes are still here \u2014 try again."));
        QTest::newRow("its piece in the Trash meanwhile") << u"trashed"_qs << ReviewPhase::reviewing();
    }

    void aPassOutlivesTheRoom()
    {
        QFETCH(QString, how);
        QFETCH(ReviewPhase, phase);
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("Alpha."), QStringLiteral("Beta.")});
        auto *note = f.context().insert(std::make_unique<ReviewNote>(QStringLiteral("Beta"), QStringLiteral("Sharper"),
                                                                     1, f.first->id(), f.clock()));
        note->project.set(f.piece);
        // The room that comes back is a new view model, so it can't get the note from the pending
        // list set on this one. The note has to be in the store.
        QVERIFY(f.context().save());
        model.setPendingReviewNotes({note});
        harness->server.enqueue(ScriptedReply::eventStream(
            {StreamEvents::textStream({how == u"fails"
                                           ? QStringLiteral("I would cut the ending.")
                                           : QStringLiteral("<changes><change kind=\"revise\" paragraph=\"2\">Beta, "
                                                            "sharper.</change></changes>")})},
            150));
        model.runReviewPass();
        model.flushOnDisappear();
        // The view model is destroyed here with its pass still running, and the reference `model`
        // must not be used after this line.
        f.model.reset();
        if (how == u"trashed")
            f.workspace().moveProjectToTrash(*f.piece);

        if (how == u"running") {
            CompositionViewModel &back = f.appear(services());
            QCOMPARE(back.reviewPhase(), ReviewPhase::generating());
            settle(back);
        } else {
            // With no room there is no phase to watch, so the wait goes by the workspace's count
            // of running work for this piece.
            QTRY_VERIFY_WITH_TIMEOUT(f.workspace().pieceWork().runningCount(f.piece->id()) == 0, 10000);
        }
        if (how == u"trashed") {
            f.workspace().restoreProject(*f.piece);
            f.workspace().setActiveProject(f.piece);
            f.workspace().setActivePrompt(f.first);
        }
        // The running case goes on with the room that saw the pass end; the other cases open a new
        // one now.
        CompositionViewModel &back = how == u"running" ? *f.model : f.appear(services());
        QCOMPARE(back.reviewPhase(), phase);
        // The note is still pending in each row, after a result as much as after a failure. In
        // passAndApply it is the applying that uses it up.
        QCOMPARE(back.pendingReviewNotes().size(), 1);
        if (phase.kind == ReviewPhase::Kind::failed) {
            QVERIFY(f.piece->reviewResults().isEmpty());
            return;
        }
        QVERIFY(back.reviewResult());
        QCOMPARE(back.reviewResult()->promptID(), f.first->id());
        QCOMPARE(back.reviewResult()->orderedChanges().size(), 1);
    }

    // A pass that finishes after a switch is stored under its own prompt.
    void lateResultLandsUnderItsOwnPrompt()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("Alpha.")});
        harness->server.enqueue(ScriptedReply::eventStream(
            {StreamEvents::textStream(
                {QStringLiteral("<changes><change kind=\"revise\" paragraph=\"1\">Alpha!!</change></changes>")})},
            150));
        model.runReviewPass();
        // The same view model moves to the second prompt while the pass runs. The piece stays the
        // same, so the prompt's ID is what keeps the late result apart from the text now on
        // screen.
        f.workspace().setActivePrompt(f.second);
        model.loadFromProject(*f.piece);
        // The room's phase now belongs to the second prompt and says nothing about the pass, so
        // the stored result and the cleared task are waited for instead.
        QTRY_VERIFY(!f.piece->reviewResults().isEmpty());
        QTRY_VERIFY(!model.reviewTask());
        QCOMPARE(f.piece->reviewResults().first()->promptID(), f.first->id());
        QVERIFY(!model.reviewResult());
        QCOMPARE(model.reviewPhase(), ReviewPhase::building());
    }

    // A request refused with HTTP 401 must end the pass as failed with something to tell the
    // writer; the wording is left open.
    void failure()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("Alpha.")});
        harness->server.enqueue(
            ScriptedReply::error(401, QStringLiteral("authentication_error"), QStringLiteral("no")));
        model.runReviewPass();
        settle(model);
        QCOMPARE(model.reviewPhase().kind, ReviewPhase::Kind::failed);
        QVERIFY(!model.reviewPhase().message.isEmpty());
    }

    // The singular is for exactly 1; a count of 0 takes the plural, as in "0 changes arrived".
    void incompleteNotice()
    {
        QCOMPARE(margin::reviewIncompleteNotice(1),
                 QStringLiteral("Scrivet stopped before finishing \u2014 1 change arrived; you can apply them or run "
                                "again."));
        QCOMPARE(margin::reviewIncompleteNotice(0),
                 QStringLiteral("Scrivet stopped before finishing \u2014 0 changes arrived; you can apply them or run "
                                "again."));
    }
};

// Runs the tests with a QCoreApplication, which gives the event loop the passes need without a
// display.
QTEST_GUILESS_MAIN(TestCompositionReview)
#include "tst_composition_review.moc"
