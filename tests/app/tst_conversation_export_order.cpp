/*
 * Checks the order in which ConversationExportOrder lists the records of a piece. Each test builds
 * a fresh PieceFixture, inserts records in a deliberately shuffled order, and compares the
 * returned list with the expected one. The lists hold pointers, so two records with equal contents
 * still count as different and the order of ties can be checked.
 */
#include "PieceFixture.h"
#include "app/ConversationExportOrder.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/conversation/InterviewTurn.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/Paragraph.h"

#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Lets the expected order be written as a braced list inside QCOMPARE, with the record type
// deduced from the pointers.
template <typename T>
QList<T *> in(std::initializer_list<T *> records)
{
    return QList<T *>(records);
}

} // namespace

class TestConversationExportOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Index decides first, and records with the same index stay in the order they were inserted.
    void putsIndexedRecordsInIndexOrderKeepingTies()
    {
        PieceFixture piece;
        QVERIFY(piece.isOpen());
        const auto turn = [&](qint64 index, int minute) {
            return piece.add<InterviewTurn>(minute, [&](const Clock &clock) {
                return std::make_unique<InterviewTurn>(InterviewSpeaker::writer, QStringLiteral("t"), index,
                                                       std::nullopt, clock);
            });
        };
        const auto block = [&](qint64 index) {
            return piece.add<AssemblyBlock>(0, [&](const Clock &clock) {
                return std::make_unique<AssemblyBlock>(AssemblyBlock::Content{}, index, std::nullopt, clock);
            });
        };
        const auto paragraph = [&](qint64 index) {
            return piece.add<Paragraph>(
                0, [&](const Clock &clock) { return std::make_unique<Paragraph>(QStringLiteral("p"), index, clock); });
        };
        // The declarators run left to right, so the turns are inserted as t2, t0, t1a, t1b. The
        // minutes work against the expected order: t0 is the latest yet comes first by index, and
        // t1a (minute 3) stays ahead of t1b (minute 2) because it was inserted first, so time does
        // not break the tie.
        InterviewTurn *t2 = turn(2, 1), *t0 = turn(0, 9), *t1a = turn(1, 3), *t1b = turn(1, 2);
        QCOMPARE(ConversationExportOrder::discoveryTranscript(*piece.project), in({t0, t1a, t1b, t2}));
        AssemblyBlock *b5 = block(5), *b1 = block(1), *b3 = block(3);
        QCOMPARE(ConversationExportOrder::assemblyScaffold(*piece.project), in({b1, b3, b5}));
        // Both paragraphs at index 0 also share minute 0, which leaves insertion order to place
        // p0a before p0b.
        Paragraph *p1 = paragraph(1), *p0a = paragraph(0), *p0b = paragraph(0);
        QCOMPARE(ConversationExportOrder::compositionParagraphs(*piece.project), in({p0a, p0b, p1}));
    }

    void putsNotesAndQueueItemsOldestFirst()
    {
        PieceFixture piece;
        QVERIFY(piece.isOpen());
        const auto note = [&](int minute) {
            return piece.add<WorkingNote>(minute, [](const Clock &clock) {
                WorkingNote::Material material;
                material.text = QStringLiteral("n");
                return std::make_unique<WorkingNote>(material, clock);
            });
        };
        const auto item = [&](int minute) {
            return piece.add<DiscussionQueueItem>(minute, [](const Clock &clock) {
                return std::make_unique<DiscussionQueueItem>(DiscussionQueueItem::Entry{}, clock);
            });
        };
        // Inserted at minutes 9, 2, 5, 5 and expected as 2, 5, 5, 9, with the two notes of minute
        // 5 in insertion order.
        WorkingNote *n9 = note(9), *n2 = note(2), *n5a = note(5), *n5b = note(5);
        QCOMPARE(ConversationExportOrder::workingNotes(*piece.project), in({n2, n5a, n5b, n9}));
        DiscussionQueueItem *q7 = item(7), *q1 = item(1);
        QCOMPARE(ConversationExportOrder::discussionQueue(*piece.project), in({q1, q7}));
    }

    void putsLiveDraftsNewestFirst()
    {
        PieceFixture piece;
        QVERIFY(piece.isOpen());
        Draft *oldest = piece.draft(1);
        Draft *sameA = piece.draft(5);
        // Trashed at minute 9, this draft would head the list if deleted drafts were not left out.
        piece.draft(9, true);
        Draft *sameB = piece.draft(5);
        Draft *newest = piece.draft(7);
        // Newest first is not simply the oldest-first list reversed: sameA and sameB share minute
        // 5, and the one inserted first still leads.
        QCOMPARE(ConversationExportOrder::drafts(*piece.project), in({newest, sameA, sameB, oldest}));
    }

    void putsAReadingsFindingsByNumber()
    {
        PieceFixture piece;
        QVERIFY(piece.isOpen());
        CritiqueResult *reading = piece.reading(piece.draft(0));
        QList<CritiqueFinding *> findings;
        // The numbers 3, 1, 2, 1 land at positions 0 to 3, so sorting by number gives positions 1,
        // 3, 2, 0, the two ones keeping their insertion order. All four share minute 0, so time
        // cannot help.
        for (qint64 number : {3, 1, 2, 1}) {
            findings.append(piece.context().insert(PieceFixture::finding(number, 0)));
            findings.last()->critique.set(reading);
        }
        QCOMPARE(ConversationExportOrder::critiqueFindings(*reading),
                 in({findings[1], findings[3], findings[2], findings[0]}));
    }

    // Findings with the same session ID form one group, and a finding without one forms a group of
    // its own. Groups go by time, findings inside a group by number.
    void groupsPassageFeedbackByRun()
    {
        PieceFixture piece;
        QVERIFY(piece.isOpen());
        const auto passage = [&](qint64 number, int minute, std::optional<QUuid> session) {
            CritiqueFinding *f = piece.context().insert(PieceFixture::finding(number, minute));
            f->project.set(piece.project);
            f->passageSessionID.set(session);
            return f;
        };
        const QUuid run = QUuid::createUuid();
        const QUuid earlyRun = QUuid::createUuid();
        CritiqueFinding *lateLone = passage(1, 30, std::nullopt);
        // Within this run the numbers 3, 1, 2 come at minutes 10, 11, 12, so an order by time
        // would put three first.
        CritiqueFinding *three = passage(3, 10, run);
        CritiqueFinding *one = passage(1, 11, run);
        CritiqueFinding *two = passage(2, 12, run);
        CritiqueFinding *earlyLone = passage(4, 1, std::nullopt);
        CritiqueFinding *early = passage(9, 5, earlyRun);

        // The groups lie at minutes 1, 5, 10 to 12 and 30. Their lowest numbers are 4, 9, 1 and 1,
        // so an order by number would come out differently.
        const auto groups = ConversationExportOrder::passageFeedback(*piece.project);
        QCOMPARE(groups.size(), size_t(4));
        QCOMPARE(groups[0].findings, in({earlyLone}));
        QCOMPARE(groups[1].findings, in({early}));
        QCOMPARE(groups[2].findings, in({one, two, three}));
        QCOMPARE(groups[3].findings, in({lateLone}));
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestConversationExportOrder)
#include "tst_conversation_export_order.moc"
