#include "CompositionFixture.h"
#include "composition/core/CompositionRescue.h"

#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;

class TestCompositionRescueState : public QObject {
    Q_OBJECT

private slots:
    void settersReportRealChanges()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        CompositionRescue rescue(model);
        QVERIFY(rescue.setActiveParagraphIndex(2));
        QVERIFY(!rescue.setActiveParagraphIndex(2));
        QVERIFY(rescue.setRescuedParagraphIndices({1, 2}));
        QVERIFY(!rescue.setRescuedParagraphIndices({2, 1}));
        QVERIFY(rescue.setMaterialRankAnchor(QStringLiteral("The bridge.")));
        QVERIFY(!rescue.setMaterialRankAnchor(QStringLiteral("The bridge.")));
        QVERIFY(!rescue.setRescueOffer(std::nullopt));
        QVERIFY(!rescue.setParagraphEditHistories({}));
        QVERIFY(!rescue.setRescuePollTask(std::nullopt));
    }

    // The channel for the mentor's unasked remark is open from the start; the remark's fields tell only of
    // real changes, and through the room once.
    void theAmbientChannelStartsOpen()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        CompositionRescue rescue(model);
        QVERIFY(rescue.ambientChannelOpen());
        QVERIFY(!rescue.setAmbientChannelOpen(true));
        QVERIFY(rescue.setAmbientChannelOpen(false));
        QVERIFY(!rescue.setUnreadAmbientCount(0));
        QVERIFY(rescue.setUnreadAmbientCount(2));
        QVERIFY(!rescue.setAmbientFeedbackTask(std::nullopt));
        const CompositionTask task = CompositionTask::start();
        QVERIFY(rescue.setAmbientFeedbackTask(task));
        QVERIFY(!rescue.setAmbientFeedbackTask(task));

        QSignalSpy spy(&model, &CompositionViewModel::changed);
        model.setUnreadAmbientCount(3);
        model.setUnreadAmbientCount(3);
        model.setAmbientChannelOpen(true);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<CompositionViewModel::Field>(), CompositionViewModel::Field::unreadAmbientCount);
    }

    // The poll runs once however often it is started; stopped, it can start again with a new task.
    void thePollStartsOnceAndStops()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        model.startRescuePoll();
        QVERIFY(model.rescuePollTask());
        const CompositionTask first = *model.rescuePollTask();
        model.startRescuePoll();
        QVERIFY(*model.rescuePollTask() == first);

        model.flushOnDisappear();
        QVERIFY(!model.rescuePollTask());
        QVERIFY(first.isCancelled());
        model.startRescuePoll();
        QVERIFY(model.rescuePollTask());
        QVERIFY(*model.rescuePollTask() != first);
    }

    // A reset tells of the histories and the rescued paragraphs even when they were already empty; the other
    // fields only when they change.
    void aResetTellsOfTheHistoriesEveryTime()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        QSignalSpy spy(&model, &CompositionViewModel::changed);
        model.resetRescueState();
        QList<CompositionViewModel::Field> told;
        for (const QList<QVariant> &call : spy)
            told.append(call.at(0).value<CompositionViewModel::Field>());
        QCOMPARE(told,
                 (QList<CompositionViewModel::Field>{CompositionViewModel::Field::paragraphEditHistories,
                                                     CompositionViewModel::Field::rescuedParagraphIndices}));
    }
};

QTEST_GUILESS_MAIN(TestCompositionRescueState)
#include "tst_composition_rescue_state.moc"
