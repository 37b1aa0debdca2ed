/*
 * Tests the choices and wording of the Word import sheet and of the final sheet by asking their
 * models directly. The import cases put WordImportSummaryModel over a hand-built
 * PendingWordImport. The final case marks a project final through WorkspaceFinishing and gives the
 * resulting moment to FinalMomentModel, together with the finishing and export objects it works
 * with. Both tests are table driven, and the bodies work out further expectations from the row's
 * values.
 */
#include "WordFlowFixture.h"
#include "model/project/Project.h"
#include "word/flows/FinalMomentModel.h"
#include "word/flows/WordImportSummaryModel.h"
#include "word/flows/WorkspaceFinishing.h"
#include "word/flows/WorkspaceWordExport.h"

#include <QSignalSpy>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Builds an import by hand, with no file behind it. The word count is fixed at 1,250, so the limit
// given to the model decides the over-limit wording.
PendingWordImport pendingImport(bool update, int headings, int notes)
{
    PendingWordImport pending;
    pending.filename = QStringLiteral("Essay.docx");
    pending.mode = update ? PendingWordImport::Mode::update(2) : PendingWordImport::Mode::newPiece();
    for (int i = 0; i < headings; ++i)
        pending.document.summary.headings.append({QStringLiteral("Heading"), 1, true});
    pending.document.summary.noteCount = notes;
    pending.document.summary.paragraphCount = 12;
    pending.document.summary.academicWordCount = 1250;
    return pending;
}

} // namespace

// The Word sheets' decisions, without a screen.
class TestSheetModels : public QObject {
    Q_OBJECT

private slots:
    void theImportSheetOffersTheButtonsItsModeAllows_data()
    {
        QTest::addColumn<bool>("update");
        QTest::addColumn<int>("notes");
        QTest::addColumn<bool>("toggleOn");
        QTest::addColumn<bool>("withBrief");
        // The action travels as an int, so the body casts the model's answer before comparing.
        QTest::addColumn<int>("defaultAction");
        using A = WordImportSummaryModel::Action;
        QTest::newRow("a plain essay") << false << 0 << false << false << int(A::open);
        QTest::newRow("an essay with notes") << false << 3 << true << true << int(A::open);
        // The same three notes as in the row above, yet the toggle stays off: an update's mode
        // outweighs what the document holds.
        QTest::newRow("an update") << true << 3 << false << false << int(A::replace);
    }
    void theImportSheetOffersTheButtonsItsModeAllows()
    {
        QFETCH(bool, update);
        QFETCH(int, notes);
        QFETCH(bool, toggleOn);
        QFETCH(bool, withBrief);
        QFETCH(int, defaultAction);
        using A = WordImportSummaryModel::Action;
        using Answer = WordImportSummaryModel::Answer;
        // One heading is too few to turn the toggle on, so the notes column decides alone. With a
        // limit of 1,000, the excess is 1,250 - 1,000 = 250 words.
        WordImportSummaryModel model(pendingImport(update, 1, notes), 1000);
        QCOMPARE(model.showsAcademicToggle(), !update);
        QCOMPARE(model.asAcademicPaper(), toggleOn);
        QCOMPARE(model.showsOpenWithBrief(), withBrief);
        QCOMPARE(int(model.defaultAction()), defaultAction);
        QCOMPARE(model.eyebrow(), update ? QStringLiteral("UPDATE FROM WORD") : QStringLiteral("OPEN A WORD FILE"));
        QCOMPARE(model.countRows().last(), std::make_pair(QStringLiteral("Words"), QStringLiteral("1,250 / 1,000")));
        QCOMPARE(model.overLimitLine(), std::optional(QStringLiteral("250 words over the limit.")));
        // Cancelling has to equal a default Answer in both modes, with nothing accepted and no
        // flag set.
        QCOMPARE(model.answer(A::cancel), Answer{});
        if (update) {
            QCOMPARE(model.answer(A::replace), (Answer{true, false, false}));
            // An action the sheet does not offer in this mode is turned down by the model itself,
            // not merely hidden.
            QCOMPARE(model.answer(A::open).accepted, false);
            // The toggle is not shown: turning it on changes nothing.
            QSignalSpy changed(&model, &WordImportSummaryModel::asAcademicPaperChanged);
            model.setAsAcademicPaper(true);
            QVERIFY(!model.asAcademicPaper());
            QCOMPARE(changed.count(), 0);
            return;
        }
        QCOMPARE(model.answer(A::open), (Answer{true, toggleOn, false}));
        QCOMPARE(model.answer(A::openWithBrief).accepted, withBrief);
        QSignalSpy changed(&model, &WordImportSummaryModel::asAcademicPaperChanged);
        model.setAsAcademicPaper(!toggleOn);
        // The repeated call sets the value already held, so the count below has to stay at 1.
        model.setAsAcademicPaper(!toggleOn);
        QCOMPARE(changed.count(), 1);
        // The brief button follows the toggle as it stands now, not the notes: the row with notes
        // loses the button here and the plain essay gains it.
        QCOMPARE(model.showsOpenWithBrief(), !toggleOn);
        QCOMPARE(model.answer(A::open), (Answer{true, !toggleOn, false}));
        // After the flip, the plain essay gets {true, true, true}. The essay with notes gets
        // {false, false, false}, since opening with a brief needs the toggle on.
        QCOMPARE(model.answer(A::openWithBrief), (Answer{!toggleOn, !toggleOn, !toggleOn}));
    }

    void theFinalSheetSaysWhatWasSavedOrWhatFailed_data()
    {
        QTest::addColumn<bool>("student");
        QTest::newRow("a letter") << false;
        QTest::newRow("an essay for a class") << true;
    }
    void theFinalSheetSaysWhatWasSavedOrWhatFailed()
    {
        QFETCH(bool, student);
        WordFlowFixture f;
        Project *project = f.project(QStringLiteral("Rivers"));
        f.paragraph(project, QStringLiteral("Keep these words."));
        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        WorkspaceFinishing finishing(f.workspace(), wordExport, f.chooser());
        std::optional<FinalMoment> moment = finishing.markFinal(*project, std::nullopt, WorkspaceFixture::at(2));
        QVERIFY(moment);
        // Set by hand after markFinal, so one kind of project serves both rows and only the
        // wording differs.
        moment->isStudentWork = student;
        FinalMomentModel model(*moment, finishing, wordExport, f.workspace());
        QCOMPARE(model.eyebrow(), student ? QStringLiteral("READY TO SUBMIT") : QStringLiteral("FINAL"));
        QCOMPARE(model.title(),
                 student ? QStringLiteral("\u201CRivers\u201D is ready to submit.")
                         : QStringLiteral("\u201CRivers\u201D is done."));
        QVERIFY(!model.bodyIsFailure());
        // Only the opening sentence is pinned; the body may go on after it.
        QVERIFY(model.bodyText().startsWith(QStringLiteral("It's saved as v%1 and marked %2 in your Library.")
                                                .arg(moment->finalVersion)
                                                .arg(student ? QStringLiteral("ready") : QStringLiteral("final"))));
        QCOMPARE(model.exportHelp(),
                 QStringLiteral("Save the piece as a Word file, with its headings, notes, and tables."));
        // No export has run yet, so there is nothing for the sheet to report.
        QVERIFY(!model.report());
        model.dismiss();
        // Dismissing has to reach the finishing object: the moment is cleared there, not just in
        // the model.
        QVERIFY(!finishing.finalMoment());
    }
};

// QTEST_MAIN, unlike the guiless main, starts a GUI or widgets application when the test is linked
// with those Qt modules.
QTEST_MAIN(TestSheetModels)
#include "tst_sheet_models.moc"
