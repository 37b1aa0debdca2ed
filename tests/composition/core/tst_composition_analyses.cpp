/*
 * Checks the analyses that run beside the editor: when a scheduled refresh starts, what it leaves
 * in the model, and when its result is dropped. The tests open a room through CompositionFixture,
 * change the buffer and ask for a refresh, and a delayed refresh waits on the manual clock, so no
 * real second passes. The checks run on the shared work pool and come back through the event loop,
 * so results are awaited or drained before they are compared. Runs are counted in counters shared
 * by the whole process, which is why a test compares two snapshots.
 */
#include "CompositionFixture.h"

#include "composition/core/CompositionViewModel_p.h"
#include "core/Text.h"
#include "core/WorkPool.h"
#include "model/brief/BriefDocument.h"
#include "papercheck/core/PaperCheck.h"

#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;
using namespace std::chrono_literals;

namespace {

struct Runs {
    int aiTells;
    int paperCheck;
    int outline;
};

// Copies the shared counters at one moment. They keep rising from one data row to the next, so
// only the difference between two snapshots says anything.
Runs runsNow()
{
    const auto &runs = detail::compositionAnalysisRuns();
    return {runs.aiTells.load(), runs.paperCheck.load(), runs.outline.load()};
}

const QString paperText =
    QStringLiteral("# Introduction\n\nThe first section argues a point.\n\n# Method\n\nWe did it.");

} // namespace

class TestCompositionAnalyses : public QObject {
    Q_OBJECT

private slots:
    // Keystrokes 0.3 s apart: one run of each kind, a second after the last.
    void runsOnceAfterABurstOfTyping_data()
    {
        QTest::addColumn<QString>("writingType");
        QTest::newRow("essay") << QStringLiteral("studentSchoolAssignment");
        QTest::newRow("academic paper") << QStringLiteral("academicPaper");
    }
    void runsOnceAfterABurstOfTyping()
    {
        QFETCH(QString, writingType);
        const bool academic = writingType == QStringLiteral("academicPaper");
        CompositionFixture f(writingType);
        CompositionViewModel &model = f.appear();
        const Runs before = runsNow();
        // The texts arrive at 0, 300 and 600 ms of the manual clock, and the loop ends at 900 ms,
        // before even the first refresh is due.
        for (const QString &text : {paperText.left(20), paperText.left(40), paperText}) {
            f.type(text);
            model.scheduleAnalysisRefresh(1.0);
            f.wait(300ms);
        }
        QCOMPARE(runsNow().aiTells, before.aiTells);
        // Takes the clock to 1600 ms, exactly a second after the last refresh was asked for. It
        // passes 1000 and 1300 ms on the way, when the first two would have run, so a single run
        // shows that they were replaced.
        f.wait(700ms);
        const Runs after = runsNow();
        QCOMPARE(after.aiTells, before.aiTells + 1);
        // The writing type decides the second analysis: an academic paper gets the paper check,
        // the essay gets the outline, and neither gets both.
        QCOMPARE(after.paperCheck, before.paperCheck + (academic ? 1 : 0));
        QCOMPARE(after.outline, before.outline + (academic ? 0 : 1));
        if (academic) {
            // The counter rises before the result is stored, so the value needs the event loop and
            // has to be polled for.
            QTRY_VERIFY(model.paperCheck());
            QCOMPARE(*model.paperCheck(), PaperCheck::run(paperText, std::nullopt, std::nullopt));
        } else {
            QTRY_VERIFY(!model.plainOutlineRows().empty());
            QCOMPARE(model.paperCheck(), std::nullopt);
        }
        QTRY_VERIFY(model.aiTells());
        QCOMPARE(model.aiTells()->wordCount, qint64(text::splitIntoWords(paperText).size()));
    }

    // A blank buffer must clear old results, not just skip the run. Both results are seeded first,
    // or the final checks would pass on a model that never had any.
    void givesNothingForABlankBuffer()
    {
        CompositionFixture f(QStringLiteral("academicPaper"));
        CompositionViewModel &model = f.appear();
        model.setPaperCheck(PaperCheck::Result{});
        model.setAiTells(AITells::Result{});
        model.setEditorBuffer(QStringLiteral("  \n\n \n"));
        model.scheduleAnalysisRefresh(0);
        f.wait(0ms);
        drainEvents();
        QCOMPARE(model.aiTells(), std::nullopt);
        QCOMPARE(model.paperCheck(), std::nullopt);
    }

    // A pending check whose text changed under it is dropped.
    void dropsAStaleResult()
    {
        CompositionFixture f(QStringLiteral("academicPaper"));
        CompositionViewModel &model = f.appear();
        // The pool's threads are held, so the checks wait in its queue until
        // the text has changed under them.
        QThreadPool &pool = *workPool();
        // Starts with no permits, so each blocker sleeps until the release below.
        QSemaphore held;
        const int threads = pool.maxThreadCount();
        // One blocker for each thread the pool may have, so the checks can only queue. The
        // blockers hold a reference to the local semaphore: a check that returns early between
        // here and the release would destroy it while they still wait on it.
        for (int i = 0; i < threads; ++i)
            pool.start([&held] { held.acquire(); });
        model.setEditorBuffer(paperText);
        model.scheduleAnalysisRefresh(0);
        f.wait(0ms);
        drainEvents();
        // Sets the buffer without telling the model of an edit, as f.type would, so no newer
        // refresh is asked for here that could hide a stale result.
        model.setEditorBuffer(paperText + QStringLiteral("\n\nMore."));
        held.release(threads);
        pool.waitForDone();
        drainEvents();
        QCOMPARE(model.paperCheck(), std::nullopt);
        QCOMPARE(model.aiTells(), std::nullopt);
    }

    // A piece that isn't an academic paper holds no paper check. One left over goes as soon as a
    // refresh is scheduled, with no wait on the clock, and a direct refresh over real text does
    // not bring one back.
    void clearsThePaperCheckOfOtherPieces()
    {
        CompositionFixture f(QStringLiteral("personalEssay"));
        CompositionViewModel &model = f.build();
        model.setPaperCheck(PaperCheck::Result{});
        model.scheduleAnalysisRefresh(1.0);
        QCOMPARE(model.paperCheck(), std::nullopt);
        model.setEditorBuffer(paperText);
        model.refreshPaperCheck();
        QCOMPARE(model.paperCheck(), std::nullopt);
    }

    // The piece's own limit wins over the brief's: with 2000 and 2500 the result is 2000, and the
    // 2500 counts only when the piece has none.
    void choosesTheWordLimit_data()
    {
        QTest::addColumn<std::optional<qint64>>("own");
        QTest::addColumn<std::optional<qint64>>("brief");
        QTest::addColumn<std::optional<qint64>>("limit");
        QTest::newRow("both") << std::optional<qint64>(2000) << std::optional<qint64>(2500)
                              << std::optional<qint64>(2000);
        QTest::newRow("brief only") << std::optional<qint64>() << std::optional<qint64>(2500)
                                    << std::optional<qint64>(2500);
        QTest::newRow("neither") << std::optional<qint64>() << std::optional<qint64>() << std::optional<qint64>();
    }
    void choosesTheWordLimit()
    {
        QFETCH(std::optional<qint64>, own);
        QFETCH(std::optional<qint64>, brief);
        QFETCH(std::optional<qint64>, limit);
        CompositionFixture f(QStringLiteral("academicPaper"));
        f.piece->wordLimit.set(own);
        if (brief) {
            BriefChecklist checklist;
            checklist.wordLimit = brief;
            auto *document = f.context().insert(
                std::make_unique<BriefDocument>(BriefRole::prompt, u"Brief"_qs, u"text"_qs, std::nullopt, f.clock()));
            document->project.set(f.piece);
            document->setExtractedChecklist(checklist);
        }
        CompositionViewModel &model = f.appear();
        QCOMPARE(model.effectiveWordLimit(), limit);
        model.setEditorBuffer(paperText);
        // Called directly, the refresh has its result ready on return, so the next line needs no
        // polling.
        model.refreshPaperCheck();
        QVERIFY(model.paperCheck());
        QCOMPARE(model.paperCheck()->wordCount.limit, limit);
    }
};

QTEST_MAIN(TestCompositionAnalyses)
#include "tst_composition_analyses.moc"
