#include "CompositionFixture.h"
#include "composition/core/CompositionDrafting.h"

#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;

class TestCompositionDraftingState : public QObject {
    Q_OBJECT

private slots:
    void settersReportRealChanges()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        CompositionDrafting drafting(model);
        QVERIFY(drafting.setDraftingFromVoiceBrief(true));
        QVERIFY(!drafting.setDraftingFromVoiceBrief(true));
        QVERIFY(!drafting.setGenerationTask(std::nullopt));
        QVERIFY(!drafting.setHandoffTask(std::nullopt));
    }

    // Cancelling tells whether a draft was being written: a running task, or the room still showing its waiting
    // view after the task was let go.
    void cancellingTellsWhetherADraftWasBeingWritten()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        CompositionDrafting drafting(model);
        QVERIFY(!drafting.cancelGeneration());
        model.setPhase(CompositionViewModel::Phase::generating());
        QVERIFY(drafting.cancelGeneration());
    }

    // Through the room, which owns its drafting: a write tells the room's readers once, a repeat not at all.
    void theRoomTellsOfRealChangesOnly()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        QSignalSpy spy(&model, &CompositionViewModel::changed);
        model.setDraftingFromVoiceBrief(true);
        model.setDraftingFromVoiceBrief(true);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<CompositionViewModel::Field>(),
                 CompositionViewModel::Field::draftingFromVoiceBrief);
    }
};

QTEST_GUILESS_MAIN(TestCompositionDraftingState)
#include "tst_composition_drafting_state.moc"
