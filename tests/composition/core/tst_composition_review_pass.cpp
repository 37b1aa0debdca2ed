/*
 * Checks the state behind a review pass, first on a pass of its own and then through the room. A
 * setter on the pass returns whether the value really changed, and the room sends its changed
 * signal for a real change only. The last test follows a discard through the phase, the pending
 * notes and the store.
 */
#include "CompositionFixture.h"
#include "composition/core/CompositionReviewPass.h"
#include "model/critique/ReviewNote.h"
#include "model/project/Project.h"

#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;

class TestCompositionReviewPass : public QObject {
    Q_OBJECT

private slots:
    void settersReportRealChanges()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        // A separate pass on the same room, so the setters' answers can be read directly.
        CompositionReviewPass pass(model);
        QVERIFY(pass.setReviewPhase(CompositionReviewPass::Phase::failed(QStringLiteral("No."))));
        QVERIFY(!pass.setReviewPhase(CompositionReviewPass::Phase::failed(QStringLiteral("No."))));
        // The kind is the same and only the message differs, so equality of phases covers the
        // message too.
        QVERIFY(pass.setReviewPhase(CompositionReviewPass::Phase::failed(QStringLiteral("Other."))));
        QVERIFY(pass.setPendingDraftLevelNote(QStringLiteral("Tighter.")));
        QVERIFY(!pass.setPendingDraftLevelNote(QStringLiteral("Tighter.")));
        // No result, no task and no snippets are what a new pass starts with, so writing them is
        // no change.
        QVERIFY(!pass.setReviewResult(nullptr));
        QVERIFY(!pass.setReviewTask(std::nullopt));
        QVERIFY(!pass.setReviewSnippets({}));
    }

    // Through the room, which owns its pass: a write tells the room's readers once, a repeat not at all.
    void theRoomTellsOfRealChangesOnly()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        QSignalSpy spy(&model, &CompositionViewModel::changed);
        model.setPendingDraftLevelNote(QStringLiteral("Tighter."));
        model.setPendingDraftLevelNote(QStringLiteral("Tighter."));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<CompositionViewModel::Field>(),
                 CompositionViewModel::Field::pendingDraftLevelNote);
    }

    // Discarding with the notes takes them out of the store and leaves the pass building again.
    void discardingWithNotesRemovesThem()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        auto *note = f.context().insert(std::make_unique<ReviewNote>(QStringLiteral("Beta"), QStringLiteral("Sharper"),
                                                                     0, f.first->id(), f.clock()));
        note->project.set(f.piece);
        QVERIFY(f.context().save());
        model.setPendingReviewNotes({note});
        model.setReviewPhase(CompositionViewModel::ReviewPhase::failed(QStringLiteral("No.")));

        // Passing false still clears the failure but keeps the note, so the writer can try again
        // with it; true then removes the note from the room and from the piece.
        model.discardReview(false);
        QCOMPARE(model.pendingReviewNotes().size(), 1);
        QCOMPARE(model.reviewPhase(), CompositionViewModel::ReviewPhase::building());

        model.discardReview(true);
        QVERIFY(model.pendingReviewNotes().isEmpty());
        QVERIFY(f.piece->reviewNotes().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCompositionReviewPass)
#include "tst_composition_review_pass.moc"
