/*
 * Tests the state behind passage feedback on two levels: the setters of CompositionPassageFeedback
 * called directly, and the view model that uses such state to announce changes and to decide
 * whether a read may start. The setters are checked by the bool they return, the view model by its
 * changed signal and by a reader that counts how often it is asked.
 */
#include "CompositionFixture.h"
#include "composition/core/CompositionPassageFeedback.h"
#include "composition/services/PassageFeedbackGenerating.h"

#include <QPromise>
#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Counts the reads asked for and leaves each one pending.
struct CountingPassageReader final : PassageFeedbackGenerating {
    int calls = 0;
    // Null until the first call, which is how a test can tell that there is a read to finish.
    std::shared_ptr<QPromise<QList<ParsedFinding>>> pending;

    QFuture<QList<ParsedFinding>> generatePassageFeedback(WritingType, const QString &,
                                                          const std::optional<QString> &) override
    {
        ++calls;
        pending = std::make_shared<QPromise<QList<ParsedFinding>>>();
        pending->start();
        return pending->future();
    }
};

} // namespace

class TestCompositionPassageFeedbackState : public QObject {
    Q_OBJECT

private slots:
    // A setter returns true when the new value differs from the one it holds and false when it is
    // the same, so a caller can tell whether there is a change to announce.
    void settersReportRealChanges()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        CompositionPassageFeedback passage(model);
        QVERIFY(passage.setEditorSelectionPassage(QStringLiteral("the harbor")));
        QVERIFY(!passage.setEditorSelectionPassage(QStringLiteral("the harbor")));
        QVERIFY(passage.setPassageFeedbackStreaming(true));
        QVERIFY(!passage.setPassageFeedbackStreaming(true));
        // Error and task start out empty, so setting nullopt first is no change.
        QVERIFY(!passage.setLastPassageFeedbackError(std::nullopt));
        QVERIFY(passage.setLastPassageFeedbackError(QStringLiteral("No.")));
        QVERIFY(passage.setStreamingPassagePreview(QStringLiteral("the harbor")));
        QVERIFY(!passage.setPassageFeedbackTask(std::nullopt));
        const CompositionTask task = CompositionTask::start();
        QVERIFY(passage.setPassageFeedbackTask(task));
        QVERIFY(!passage.setPassageFeedbackTask(task));
    }

    // Clearing the error tells the room's readers once, and only when there was one.
    void clearingTheErrorTellsOnce()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        model.setLastPassageFeedbackError(QStringLiteral("Couldn't reach Scrivet."));
        // Created after the error is set, so the signal from setting it isn't counted.
        QSignalSpy spy(&model, &CompositionViewModel::changed);
        model.clearPassageFeedbackError();
        model.clearPassageFeedbackError();
        QCOMPARE(spy.size(), 1);
        // The spy keeps signal arguments as QVariants; the first one names the field that changed.
        QCOMPARE(spy.at(0).at(0).value<CompositionViewModel::Field>(),
                 CompositionViewModel::Field::lastPassageFeedbackError);
        QVERIFY(!model.lastPassageFeedbackError());
    }

    // A read starts only with a passage, a service and no read on its way; a refused request leaves the standing
    // error and the preview as they were.
    void startsOneReadAtATime_data()
    {
        QTest::addColumn<QString>("passage");
        QTest::addColumn<bool>("withService");
        QTest::addColumn<bool>("alreadyStreaming");
        QTest::addColumn<bool>("starts");
        // This row meets all three conditions, and each row below breaks exactly one of them, so a
        // failure points to the condition that is not kept.
        QTest::newRow("starts") << QStringLiteral("the harbor") << true << false << true;
        QTest::newRow("blank passage") << QStringLiteral(" \n ") << true << false << false;
        QTest::newRow("no service") << QStringLiteral("the harbor") << false << false << false;
        QTest::newRow("already streaming") << QStringLiteral("the harbor") << true << true << false;
    }
    void startsOneReadAtATime()
    {
        QFETCH(QString, passage);
        QFETCH(bool, withService);
        QFETCH(bool, alreadyStreaming);
        QFETCH(bool, starts);
        CompositionFixture f;
        auto reader = std::make_shared<CountingPassageReader>();
        CompositionViewModel::Services services;
        if (withService)
            services.passageFeedbackService = reader;
        CompositionViewModel &model = f.build(services);
        model.setEditorBuffer(QStringLiteral("Down at the harbor."));
        // Set by hand, so in the last row the view model looks busy although the reader was not
        // asked and there is no task.
        model.setPassageFeedbackStreaming(alreadyStreaming);
        model.setLastPassageFeedbackError(QStringLiteral("Before."));

        model.requestPassageFeedback(passage, QString());
        QCOMPARE(reader->calls, starts ? 1 : 0);
        // The task tells a read that was really started from a flag that was only set: in the last
        // row the flag stays true and the task empty.
        QCOMPARE(bool(model.passageFeedbackTask()), starts);
        QCOMPARE(model.passageFeedbackStreaming(), starts || alreadyStreaming);
        QCOMPARE(model.lastPassageFeedbackError(), starts ? std::nullopt : std::optional(QStringLiteral("Before.")));
        // The setup sets no preview, so a refused request has to leave it empty.
        QCOMPARE(model.streamingPassagePreview(), starts ? std::optional(QStringLiteral("the harbor")) : std::nullopt);
        // A started read is ended and its task awaited, so no read is still open when the fixture
        // goes away. After a refusal there is nothing to end.
        if (reader->pending) {
            reader->pending->addResult(QList<ParsedFinding>());
            reader->pending->finish();
            QTRY_VERIFY(!model.passageFeedbackTask());
        }
    }
};

QTEST_GUILESS_MAIN(TestCompositionPassageFeedbackState)
#include "tst_composition_passage_feedback_state.moc"
