#include "WorkspaceFixture.h"
#include "core/Uuid.h"
#include "critique/core/CritiqueRecordActions.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"

#include <QSignalSpy>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;
using namespace Qt::StringLiterals;

namespace {

// A piece with one finding and one confirmation, and the actions over it;
// every save the actions ask for is counted.
struct RecordActionsEnv : WorkspaceFixture {
    RecordActionsEnv()
        : piece(project(u"The Claim"_s))
        , finding(context().insert(std::make_unique<CritiqueFinding>(
              newUuid(),
              CritiqueFinding::Observation{1, FindingCategory::tonal, 0, std::nullopt, u"It drifts."_s, u"Lost."_s,
                                           u"Cut."_s, 80, std::nullopt},
              clock().now())))
        , confirmation(context().insert(std::make_unique<CritiqueConfirmation>(
              newUuid(), CritiqueConfirmation::Observation{1, 0, u"the claim"_s, u"Clear."_s, u"Sets it up."_s},
              clock().now())))
        , actions(
              context(), clock(), [this] { return piece; },
              [this] {
                  ++saves;
                  return context().save();
              })
    {
        context().save();
    }

    Project *piece;
    CritiqueFinding *finding;
    CritiqueConfirmation *confirmation;
    int saves = 0;
    CritiqueRecordActions actions;
};

} // namespace

class TestCritiqueRecordActions : public QObject {
    Q_OBJECT

private slots:
    // Queueing a finding and a confirmation, and taking them off again, keeps
    // the queued ids in step with the piece's queue, one signal per change.
    void queueTogglesFollowThePiecesQueue()
    {
        RecordActionsEnv env;
        QSignalSpy changed(&env.actions, &CritiqueRecordActions::queuedIDsChanged);
        env.actions.toggleDiscussion(*env.finding);
        env.actions.toggleDiscussion(*env.confirmation);
        QCOMPARE(env.actions.queuedFindingIDs(), QSet<QUuid>{env.finding->id()});
        QCOMPARE(env.actions.queuedConfirmationIDs(), QSet<QUuid>{env.confirmation->id()});
        QCOMPARE(env.piece->discussionQueue().size(), 2);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(env.saves, 2);

        env.actions.refreshQueuedIDs();
        QCOMPARE(changed.count(), 2);

        // Taken off elsewhere (in Composition), then seen on the next refresh.
        env.context().remove(DiscussionQueueItem::queued(*env.piece, *env.finding));
        env.actions.refreshQueuedIDs();
        QVERIFY(env.actions.queuedFindingIDs().isEmpty());
        QCOMPARE(changed.count(), 3);
    }

    // Without a piece nothing is queued and nothing is saved.
    void noPieceQueuesNothing()
    {
        RecordActionsEnv env;
        env.piece = nullptr;
        env.actions.toggleDiscussion(*env.finding);
        QVERIFY(env.actions.queuedFindingIDs().isEmpty());
        QCOMPARE(env.saves, 0);
    }

    // A pin or a dismissal saves at once and takes the pending note with it:
    // the note's own save does not follow.
    void directSaveTakesThePendingNote()
    {
        RecordActionsEnv env;
        QSignalSpy records(&env.actions, &CritiqueRecordActions::recordsChanged);
        env.actions.setNote(u"  Keep the weather. "_s, *env.confirmation);
        QCOMPARE(env.confirmation->writerNote(), u"Keep the weather."_s);
        QVERIFY(env.actions.hasPendingNoteSave());
        QCOMPARE(env.saves, 0);

        env.actions.togglePin(*env.finding);
        QVERIFY(!env.actions.hasPendingNoteSave());
        QCOMPARE(env.saves, 1);
        env.actions.dismiss(*env.confirmation);
        QCOMPARE(env.confirmation->dismissedAt(), std::optional<QDateTime>(env.clock().now()));
        QCOMPARE(records.count(), 2);
        QCOMPARE(env.saves, 2);

        // A flush with nothing pending saves nothing.
        env.actions.flushNotes();
        QCOMPARE(env.saves, 2);
    }

    // A note that changes nothing schedules no save; a blank note clears it.
    void unchangedNoteSchedulesNoSave()
    {
        RecordActionsEnv env;
        env.actions.setNote(u"   "_s, *env.finding);
        QVERIFY(!env.actions.hasPendingNoteSave());
        env.actions.setNote(u"Cut it."_s, *env.finding);
        env.actions.flushNotes();
        QCOMPARE(env.saves, 1);
        env.actions.setNote(u" \n"_s, *env.finding);
        QCOMPARE(env.finding->writerNote(), std::nullopt);
        QVERIFY(env.actions.hasPendingNoteSave());
    }
};

QTEST_MAIN(TestCritiqueRecordActions)
#include "tst_record_actions.moc"
