/*
 * Exercises the state behind an inline critique at two levels: the holder itself, whose setters
 * return whether the stored value changed, and the view model, which turns a real change into one
 * changed signal. A table of cases then checks which conditions allow a run and that a refused run
 * leaves the state as it was. Each test builds its own fixture, so nothing carries over between
 * them.
 */
#include "ApiClientHarness.h"
#include "CompositionFixture.h"
#include "app/CritiqueResultStore.h"
#include "composition/core/CompositionInlineCritique.h"
#include "critique/engine/CritiqueService.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace scrivet;
using namespace scrivet::test;

class TestCompositionInlineCritiqueState : public QObject {
    Q_OBJECT

private slots:
    void settersReportRealChanges()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        CompositionInlineCritique critique(model);
        // A new holder isn't streaming, so writing false changes nothing; the line pins the
        // initial value as well as the return value.
        QVERIFY(!critique.setInlineCritiqueStreaming(false));
        QVERIFY(critique.setInlineCritiqueStreaming(true));
        QVERIFY(!critique.setInlineCritiqueStreaming(true));
        QVERIFY(critique.setInlineCritiqueError(QStringLiteral("Couldn't reach Scrivet.")));
        QVERIFY(!critique.setInlineCritiqueError(QStringLiteral("Couldn't reach Scrivet.")));
        QVERIFY(!critique.setInlineCritiqueTask(std::nullopt));
        const CompositionTask task = CompositionTask::start();
        QVERIFY(critique.setInlineCritiqueTask(task));
        QVERIFY(!critique.setInlineCritiqueTask(task));
        // Two calls to start() give tasks that compare unequal, so replacing one task with another
        // counts as a change.
        QVERIFY(critique.setInlineCritiqueTask(CompositionTask::start()));
    }

    // Through the room: a write tells its readers once, a repeat not at all.
    void theRoomTellsOfRealChangesOnly()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        QSignalSpy spy(&model, &CompositionViewModel::changed);
        model.setInlineCritiqueStreaming(true);
        model.setInlineCritiqueStreaming(true);
        // The error is already unset here, so this write is a repeat too: three writes, one
        // signal.
        model.setInlineCritiqueError(std::nullopt);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<CompositionViewModel::Field>(),
                 CompositionViewModel::Field::inlineCritiqueStreaming);
    }

    // A reading runs only with both services, a draft and none on its way; a run refused starts nothing and keeps
    // the standing error.
    void runsOnlyWhenItCan_data()
    {
        QTest::addColumn<bool>("withService");
        QTest::addColumn<bool>("withStore");
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<bool>("can");
        QTest::newRow("ready") << true << true << QStringLiteral("The claim.") << false << true;
        QTest::newRow("no service") << false << true << QStringLiteral("The claim.") << false << false;
        QTest::newRow("no store") << true << false << QStringLiteral("The claim.") << false << false;
        QTest::newRow("blank draft") << true << true << QStringLiteral(" \n\n ") << false << false;
        QTest::newRow("already reading") << true << true << QStringLiteral("The claim.") << true << false;
    }
    void runsOnlyWhenItCan()
    {
        QFETCH(bool, withService);
        QFETCH(bool, withStore);
        QFETCH(QString, draft);
        QFETCH(bool, streaming);
        QFETCH(bool, can);
        ApiClientHarness harness;
        // Declared ahead of the fixture and the services, the harness and the folder are destroyed
        // after them, so client and path outlast their users.
        QTemporaryDir folder;
        CompositionFixture f;
        CompositionViewModel::Services services;
        if (withService)
            services.critiqueService = std::make_shared<CritiqueService>(harness.client);
        if (withStore)
            services.critiqueStore = std::make_shared<CritiqueResultStore>(folder.path());
        CompositionViewModel &model = f.build(services);
        model.setEditorBuffer(draft);
        // Setting the flag by hand stands in for a running critique, so the "already reading" row
        // needs no request.
        model.setInlineCritiqueStreaming(streaming);
        model.setInlineCritiqueError(QStringLiteral("Before."));
        QCOMPARE(model.canRunInlineCritique(), can);
        if (can)
            return;
        // Only refused rows get this far. The error seeded above would show a run that cleared it
        // before checking whether it may start.
        model.runInlineCritique();
        QVERIFY(!model.inlineCritiqueTask());
        QCOMPARE(model.inlineCritiqueError(), std::optional(QStringLiteral("Before.")));
        // Compared with the row's own value: in "already reading" the flag must stay true, not
        // fall back to false.
        QCOMPARE(model.inlineCritiqueStreaming(), streaming);
    }
};

// Runs under QCoreApplication, so tests added here can't create widgets.
QTEST_GUILESS_MAIN(TestCompositionInlineCritiqueState)
#include "tst_composition_inline_critique_state.moc"
