/*
 * Checks the bookkeeping around analysis results: a setter reports whether the value really
 * changed, the room signals its readers on that basis, and a new refresh cancels the tasks of the
 * one before. The setters are tried on a CompositionAnalyses of the test's own, the signals and
 * tasks through the view model.
 */
#include "CompositionFixture.h"
#include "composition/core/CompositionAnalyses.h"

#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;
using namespace std::chrono_literals;

class TestCompositionAnalysesState : public QObject {
    Q_OBJECT

private slots:
    // Setting nothing over nothing, or an equal value again, returns false; only a different value
    // returns true.
    void settersReportRealChanges()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        CompositionAnalyses analyses(model);
        QVERIFY(!analyses.setPaperCheck(std::nullopt));
        QVERIFY(analyses.setPaperCheck(PaperCheck::Result{}));
        QVERIFY(!analyses.setPaperCheck(PaperCheck::Result{}));
        QVERIFY(!analyses.setAiTells(std::nullopt));
        AITells::Result tells;
        tells.emDashCount = 2;
        QVERIFY(analyses.setAiTells(tells));
        QVERIFY(!analyses.setAiTells(tells));
        OutlineNavigator::Row row;
        row.title = QStringLiteral("Method");
        QVERIFY(analyses.setPlainOutlineRows({row}));
        QVERIFY(!analyses.setPlainOutlineRows({row}));
        // The title stays the same, so this shows that rows are compared by their word count too.
        row.words = 4;
        QVERIFY(analyses.setPlainOutlineRows({row}));
    }

    // Through the room: a write tells its readers once, a repeat not at all.
    void theRoomTellsOfRealChangesOnly()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        QSignalSpy spy(&model, &CompositionViewModel::changed);
        model.setPaperCheck(PaperCheck::Result{});
        model.setPaperCheck(PaperCheck::Result{});
        // An empty outline over an empty outline is no change and adds no signal. Of the three
        // writes only the first paper check counts, so the spy holds one.
        model.setPlainOutlineRows({});
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<CompositionViewModel::Field>(), CompositionViewModel::Field::paperCheck);
    }

    // A refresh cancels the one still waiting, for both kinds, and waits under tasks of its own.
    void aRefreshCancelsTheOneWaiting_data()
    {
        QTest::addColumn<QString>("writingType");
        QTest::newRow("essay") << QStringLiteral("studentSchoolAssignment");
        QTest::newRow("academic paper") << QStringLiteral("academicPaper");
    }
    void aRefreshCancelsTheOneWaiting()
    {
        QFETCH(QString, writingType);
        CompositionFixture f(writingType);
        CompositionViewModel &model = f.appear();
        f.type(QStringLiteral("# Method\n\nWe did it."));
        model.scheduleAnalysisRefresh(1.0);
        QVERIFY(model.aiTellsTask() && model.paperCheckTask());
        // Copies of the task handles, taken before the second refresh replaces them in the model.
        // Cancelling shows through a copy, so the old tasks can still be asked afterwards.
        const CompositionTask phrases = *model.aiTellsTask();
        const CompositionTask check = *model.paperCheckTask();
        model.scheduleAnalysisRefresh(1.0);
        QVERIFY(phrases.isCancelled());
        QVERIFY(check.isCancelled());
        // Being uncancelled is not enough: the new refresh must also hold a different task, not
        // the old one started again.
        QVERIFY(*model.aiTellsTask() != phrases);
        QVERIFY(*model.paperCheckTask() != check);
        QVERIFY(!model.aiTellsTask()->isCancelled());
        QVERIFY(!model.paperCheckTask()->isCancelled());
    }
};

QTEST_GUILESS_MAIN(TestCompositionAnalysesState)
#include "tst_composition_analyses_state.moc"
