/*
 * Checks how stored paragraph records are matched to edited text, and how a composition's pending
 * commit and its refusal state change. The matching test is table-driven: the data slot supplies
 * records, chunks and expected indexes, and the test slot runs once per row. The other tests drive
 * a buffer directly or go through the view model built by the fixture. Each test run makes its own
 * fixture, so no state passes from one to the next.
 */
#include "CompositionFixture.h"
#include "composition/core/CompositionBuffer.h"

#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;

class TestCompositionBufferState : public QObject {
    Q_OBJECT

private slots:
    void recordsAreKeptByTheirText_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("chunks");
        // For each chunk the index of the record it keeps, -1 for a new one.
        QTest::addColumn<QList<int>>("kept");
        QTest::addColumn<QList<int>>("leftover");

        const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        QTest::newRow("unchanged") << abc << abc << QList<int>{0, 1, 2} << QList<int>{};
        // Matching is by exact text, not by position: "B2" does not equal "B", so the middle chunk
        // gets no record and record 1 is left over.
        QTest::newRow("middle edited") << abc
                                       << QStringList{QStringLiteral("A"), QStringLiteral("B2"), QStringLiteral("C")}
                                       << QList<int>{0, -1, 2} << QList<int>{1};
        QTest::newRow("moved") << abc << QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}
                               << QList<int>{2, 0, 1} << QList<int>{};
        QTest::newRow("inserted at the start")
            << abc << QStringList{QStringLiteral("Z"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}
            << QList<int>{-1, 0, 1, 2} << QList<int>{};
        QTest::newRow("one removed") << abc << QStringList{QStringLiteral("A"), QStringLiteral("C")} << QList<int>{0, 2}
                                     << QList<int>{1};
        // A paragraph written twice keeps its records in the order they stand.
        const QStringList refrain{QStringLiteral("R"), QStringLiteral("X"), QStringLiteral("R"), QStringLiteral("Y")};
        // The first "R" takes record 0 and the second takes record 2, not record 0 again. "Y"
        // takes record 3, and "X" at index 1 has no chunk, so it is left over.
        QTest::newRow("repeated text") << refrain
                                       << QStringList{QStringLiteral("R"), QStringLiteral("R"), QStringLiteral("Y")}
                                       << QList<int>{0, 2, 3} << QList<int>{1};
        QTest::newRow("all new") << abc << QStringList{QStringLiteral("D")} << QList<int>{-1} << QList<int>{0, 1, 2};
    }

    void recordsAreKeptByTheirText()
    {
        QFETCH(QStringList, records);
        QFETCH(QStringList, chunks);
        QFETCH(QList<int>, kept);
        QFETCH(QList<int>, leftover);

        CompositionFixture f;
        QList<Paragraph *> stored;
        for (qsizetype i = 0; i < records.size(); ++i)
            stored.append(f.paragraph(records.at(i), i, f.first));

        const CompositionBuffer::RecordMatch match = CompositionBuffer::matchParagraphRecords(stored, chunks);
        // Pointers are turned back into positions in the stored list so they can be compared with
        // the table. A null entry means the chunk needs a new record and becomes -1.
        QList<int> keptIndexes;
        for (const Paragraph *record : match.kept)
            keptIndexes.append(record ? int(stored.indexOf(record)) : -1);
        QCOMPARE(keptIndexes, kept);
        QList<int> leftoverIndexes;
        for (const Paragraph *record : match.leftover)
            leftoverIndexes.append(int(stored.indexOf(record)));
        // The table lists leftovers in ascending order, so sorting keeps this check independent of
        // the order in which they are returned.
        std::sort(leftoverIndexes.begin(), leftoverIndexes.end());
        QCOMPARE(leftoverIndexes, leftover);
    }

    // A scheduled commit is owed until it runs; running it counts once and leaves nothing owed.
    void aScheduledCommitIsOwedUntilItRuns()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        CompositionBuffer buffer(model);
        QVERIFY(!buffer.owesText());
        buffer.scheduleCommit();
        QVERIFY(buffer.owesText());
        QVERIFY(buffer.pendingCommitTask());
        // The copy is taken before the commit because the buffer holds no pending task afterwards.
        // It still shows the cancellation, which means the scheduled run cannot commit a second
        // time.
        const CompositionTask scheduled = *buffer.pendingCommitTask();
        buffer.commitEditorBuffer();
        QVERIFY(scheduled.isCancelled());
        QVERIFY(!buffer.owesText());
        QVERIFY(!buffer.pendingCommitTask());
        QCOMPARE(buffer.commitCount(), 1);
    }

    void refusalSettersReportRealChanges()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        CompositionBuffer buffer(model);
        // A new buffer has no error, so clearing it changes nothing and returns false. The setters
        // return true only when the value differs from the one held.
        QVERIFY(!buffer.setCommitError(std::nullopt));
        QVERIFY(buffer.setCommitError(QStringLiteral("Not saved.")));
        QVERIFY(!buffer.setCommitError(QStringLiteral("Not saved.")));
        QVERIFY(!buffer.setCanKeepRefusedEdit(false));
        QVERIFY(buffer.setCanKeepRefusedEdit(true));
        QVERIFY(!buffer.setAllowGrowthOnce(false));
        QVERIFY(buffer.setAllowGrowthOnce(true));
        QVERIFY(!buffer.setAllowGrowthOnce(true));
    }

    // Keeping a refused edit that may not be kept lets nothing through; dismissing the sentence tells the room's
    // readers once.
    void aRefusalIsKeptOnlyWhenItMayBe()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        // Only the error is set here; nothing in this test permits the edit to be kept.
        model.setCommitError(QStringLiteral("Not saved."));
        model.keepRefusedEdit();
        QVERIFY(!model.allowGrowthOnce());
        QCOMPARE(model.commitCount(), 0);

        // The spy starts after the error is set, so that earlier change is not counted. The second
        // dismissal finds no error left and must stay silent, leaving one signal.
        QSignalSpy spy(&model, &CompositionViewModel::changed);
        model.dismissCommitError();
        model.dismissCommitError();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<CompositionViewModel::Field>(), CompositionViewModel::Field::commitError);
    }
};

QTEST_GUILESS_MAIN(TestCompositionBufferState)
#include "tst_composition_buffer_state.moc"
