/*
 * Takes a MaterialMapSheet from construction through opening to deletion, over a workspace whose
 * one note is reserved for a prompt that has since been removed. The harness's server is there to
 * count requests, and none may come.
 */
#include "ApiClientHarness.h"
#include "WorkspaceFixture.h"
#include "material/MaterialMapSheet.h"
#include "material/MaterialMapView.h"
#include "material/core/MaterialMapViewModel.h"
#include "model/discovery/WorkingNote.h"

#include <QMainWindow>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

// The sheet the prompt sidebar opens: built over the workspace and the shared
// client, with its view model made on first showing and nothing scored.
class TestMapSheet : public QObject {
    Q_OBJECT

private slots:
    void opensWithoutScoring()
    {
        WorkspaceFixture fixture;
        ApiClientHarness harness;
        Project *project = fixture.project(QStringLiteral("Essays"));
        fixture.prompt(project, QStringLiteral("One"), 0);
        Prompt *gone = fixture.prompt(project, QStringLiteral("Two"), 1);
        Prompt *third = fixture.prompt(project, QStringLiteral("Three"), 2);
        WorkingNote::Material material;
        material.text = QStringLiteral("A note");
        auto *note = fixture.context().insert(std::make_unique<WorkingNote>(material, fixture.clock()));
        note->project.set(project);
        // Removing the prompt next leaves the note reserved for an id that no longer exists, which
        // the opened sheet must not show as a reservation.
        note->assignedPromptID.set(gone->id());
        fixture.context().remove(gone);
        QVERIFY(fixture.context().save());
        Q_UNUSED(third);

        QMainWindow window;
        window.resize(1000, 700);
        window.show();
        auto *sheet = new MaterialMapSheet(*project, harness.client, fixture.workspace(), &window);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        QVERIFY(!sheet->view());
        sheet->open();
        QVERIFY(sheet->view());
        QVERIFY(sheet->minimumSize() == QSize(700, 540));
        QVERIFY(sheet->view()->viewModel().canMap());
        // By the time the sheet is open the stale reservation has been cleared.
        QVERIFY(!note->assignedPromptID());
        QCOMPARE(harness.server.requests().size(), 0);

        // Goes null when the sheet is deleted. With WA_DeleteOnClose that happens in a later turn
        // of the event loop, hence the retrying check.
        QPointer<MaterialMapSheet> guard(sheet);
        emit sheet->view()->closeRequested();
        QTRY_VERIFY(!guard);
    }
};

QTEST_MAIN(TestMapSheet)
#include "tst_map_sheet.moc"
