/*
 * Tests the margin's feedback state at two levels: a CompositionFeedback built directly on a room,
 * whose setters return whether the value changed, and the room itself, whose changed signal names
 * the field written. The direct tests check return values and the building of groups; the others
 * attach a spy and compare the exact list of fields told. Groups are the exception throughout, as
 * a write to them is announced even when nothing differs.
 */
#include "CompositionFixture.h"
#include "composition/core/CompositionFeedback.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"

#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Tied to the piece and to no reading, which makes it a passage finding when the room reloads.
CritiqueFinding *looseFeedbackFinding(CompositionFixture &f, qint64 number, int minute)
{
    CritiqueFinding::Observation o;
    o.number = number;
    o.summary = QStringLiteral("Finding %1").arg(number);
    auto *finding =
        f.context().insert(std::make_unique<CritiqueFinding>(QUuid::createUuid(), o, WorkspaceFixture::at(1, minute)));
    finding->project.set(f.piece);
    return finding;
}

// Given neither a reading nor a piece: the tests hand it straight to buildFeedbackGroups(), which
// takes its records as arguments.
CritiqueConfirmation *looseFeedbackConfirmation(CompositionFixture &f, qint64 number, int minute)
{
    CritiqueConfirmation::Observation o;
    o.number = number;
    return f.context().insert(
        std::make_unique<CritiqueConfirmation>(QUuid::createUuid(), o, WorkspaceFixture::at(1, minute)));
}

// Keeps the order of the signals and any repeats, so a comparison with the result also catches a
// field told twice or too early.
QList<CompositionViewModel::Field> feedbackFieldsTold(const QSignalSpy &spy)
{
    QList<CompositionViewModel::Field> told;
    for (const QList<QVariant> &call : spy)
        told.append(call.at(0).value<CompositionViewModel::Field>());
    return told;
}

} // namespace

class TestCompositionFeedbackState : public QObject {
    Q_OBJECT

private slots:
    void settersReportRealChanges()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        CompositionFeedback feedback(model);
        QVERIFY(feedback.setFlaggedParagraphs({1, 4}));
        // The paragraphs are a set, so the same numbers in another order are no change.
        QVERIFY(!feedback.setFlaggedParagraphs({4, 1}));
        QVERIFY(feedback.setCritiqueHeadline(QStringLiteral("A reader's view.")));
        QVERIFY(!feedback.setCritiqueHeadline(QStringLiteral("A reader's view.")));
        // Going from a text to no headline counts as a change, although the new value is empty.
        QVERIFY(feedback.setCritiqueHeadline(std::nullopt));
        // A new feedback state starts with empty lists, so writing an empty list to it changes
        // nothing.
        QVERIFY(!feedback.setCritiqueFindings({}));
        QVERIFY(!feedback.setCritiqueConfirmations({}));
        CritiqueFinding *finding = looseFeedbackFinding(f, 1, 5);
        QVERIFY(feedback.setCritiqueFindings({finding}));
        QVERIFY(!feedback.setCritiqueFindings({finding}));
    }

    // The groups have no equality: the room tells of every write, even of the same empty list; the flagged
    // paragraphs only when they change.
    void theRoomTellsOfEveryGroupsWrite()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        QSignalSpy spy(&model, &CompositionViewModel::changed);
        model.setFeedbackGroups({});
        model.setFeedbackGroups({});
        model.setFlaggedParagraphs({2});
        model.setFlaggedParagraphs({2});
        // Four writes give three signals: both writes of the groups, and only the first of the two
        // flag writes.
        QCOMPARE(feedbackFieldsTold(spy),
                 (QList<CompositionViewModel::Field>{CompositionViewModel::Field::feedbackGroups,
                                                     CompositionViewModel::Field::feedbackGroups,
                                                     CompositionViewModel::Field::flaggedParagraphs}));
    }

    // A reload over records that did not change tells of the groups alone.
    void aSecondReloadTellsOnlyOfTheGroups()
    {
        CompositionFixture f;
        CritiqueFinding *pinned = looseFeedbackFinding(f, 1, 5);
        pinned->isPinned.set(true);
        pinned->paragraphAnchor.set(3);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.build();
        // This first reload and refresh bring the room in line with the saved records. The spy is
        // attached only afterwards, so it sees the second pass alone.
        model.reloadCritiqueFeedback(*f.piece);
        model.refreshFlaggedParagraphs(*f.piece);
        QCOMPARE(model.critiqueFindings().size(), 1);
        QCOMPARE(model.flaggedParagraphs(), QSet<int>{3});
        QSignalSpy spy(&model, &CompositionViewModel::changed);
        model.reloadCritiqueFeedback(*f.piece);
        model.refreshFlaggedParagraphs(*f.piece);
        // The second pass ran both calls, yet the findings, the headline and the flags were equal
        // to what the room held and stayed silent.
        QCOMPARE(feedbackFieldsTold(spy),
                 (QList<CompositionViewModel::Field>{CompositionViewModel::Field::feedbackGroups}));
    }

    // Built on its own: a holistic group of confirmations only is dated by its earliest confirmation, not the
    // reading's date, and sorts after an older passage group; nothing in, nothing out.
    void buildsGroupsOnTheRoomsClock()
    {
        CompositionFixture f;
        f.clock().set(WorkspaceFixture::at(1, 120));
        CompositionViewModel &model = f.build();
        CompositionFeedback feedback(model);
        // A reading's date alone makes no holistic group; it takes at least one finding or
        // confirmation.
        QVERIFY(feedback.buildFeedbackGroups({}, {}, WorkspaceFixture::at(1, 5), {}).isEmpty());

        // The minutes are chosen to tell the two datings apart. With the reading's date (5) the
        // holistic group would precede the passage (30); with its earliest confirmation (50) it
        // follows.
        CritiqueConfirmation *later = looseFeedbackConfirmation(f, 2, 60);
        CritiqueConfirmation *earlier = looseFeedbackConfirmation(f, 1, 50);
        CritiqueFinding *passage = looseFeedbackFinding(f, 1, 30);
        const QList<CompositionFeedback::Group> groups =
            feedback.buildFeedbackGroups({}, {later, earlier}, WorkspaceFixture::at(1, 5), {passage});
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).title, QStringLiteral("Passage feedback"));
        QCOMPARE(groups.at(0).findings, QList<CritiqueFinding *>{passage});
        QCOMPARE(groups.at(1).id, QStringLiteral("holistic"));
        QCOMPARE(groups.at(1).earliestCreatedAt, WorkspaceFixture::at(1, 50));
        // The confirmations stay in the order they were passed, number 2 before number 1: the
        // builder does not sort them, so a caller that wants them by number must sort first.
        QCOMPARE(groups.at(1).confirmations, (QList<CritiqueConfirmation *>{later, earlier}));
        QVERIFY(groups.at(1).subtitle && !groups.at(1).subtitle->isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCompositionFeedbackState)
#include "tst_composition_feedback_state.moc"
