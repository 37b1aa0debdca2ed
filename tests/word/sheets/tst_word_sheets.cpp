/*
 * Drives the sheets and file panels for bringing Word files in and sending them out, checking them
 * as a writer would meet them: by label text, button clicks, key presses and focus. The sheet
 * tests build an import, a report or a finished piece by hand, show the sheet, then find its
 * widgets by object name and watch its signals or the flow's state. The desk import tests run the
 * whole flow with a chooser whose answer is set beforehand. The panel tests open a real
 * QFileDialog, which blocks, so a zero timer queued before the call does the typing and closing
 * from inside the dialog's event loop.
 */
#include "../flows/WordFlowFixture.h"
#include "Screenshot.h"
#include "TabCycle.h"
#include "design/CheckBox.h"
#include "design/PaintedButton.h"
#include "design/ScrivetFonts.h"
#include "model/project/Project.h"
#include "word/flows/WorkspaceFinishing.h"
#include "word/flows/WorkspaceWordExport.h"
#include "word/sheets/DeskWordImport.h"
#include "word/sheets/DialogFileChooser.h"
#include "word/sheets/FinalMomentSheet.h"
#include "word/sheets/WordExportReportSheet.h"
#include "word/sheets/WordExportSummaryView.h"
#include "word/sheets/WordImportSummarySheet.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Builds an import with enough in it to fill the sheet's sections, so a test only has to vary the
// mode. The word count of 4312 matters to the tests that pass a limit of 4000: they expect 312
// words over.
PendingWordImport richImport(PendingWordImport::Mode mode)
{
    PendingWordImport pending;
    pending.filename = QStringLiteral("Migration and the Rivers of Memory \u2014 final draft.docx");
    pending.mode = mode;
    ImportSummary &s = pending.document.summary;
    s.paragraphCount = 48;
    s.noteCount = 12;
    s.tableCount = 2;
    s.academicWordCount = 4312;
    // The flag after the level decides the "from bold" note: a heading carrying false gets it, one
    // carrying true doesn't. The third heading is the one that makes the note appear in
    // importSheetForANewPiece.
    s.headings = {{QStringLiteral("Introduction"), 1, true},
                  {QStringLiteral("Rivers as memory"), 2, true},
                  {QStringLiteral("What the delta keeps"), 3, false},
                  {QStringLiteral("Conclusion"), 1, true}};
    // Keep this equal to the number of entries in frontMatter below, where the empty middle
    // paragraph counts as one of the three.
    s.frontMatterParagraphCount = 3;
    s.hasTrackedChanges = true;
    s.omittedFigureCount = 2;
    s.unreferencedNoteCount = 1;
    pending.document.frontMatter = {QStringLiteral("Jane Doe, Department of Geography, Spring term"), QString(),
                                    QStringLiteral("Professor Lark")};
    return pending;
}

// Searches the whole widget tree below root. A missing label gives an empty string instead of a
// crash, so a comparison with the expected wording then fails with a readable message.
QString textOf(QWidget *root, const QString &name)
{
    auto *label = root->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

// Collects hidden labels as well as shown ones, so finding a text here proves that the sheet built
// it, not that it is on screen.
QStringList allTexts(QWidget *root)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without the suffix, which then runs once for each row and reads its values
// with QFETCH.
class TestWordSheets : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots, so the application's fonts are there before any text is
    // measured or captured.
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }

    // Covers both states of the academic paper toggle on one sheet: on as it opens, then off, and
    // what confirming with Return reports in the second state.
    void importSheetForANewPiece()
    {
        // The window is the sheet's parent and is declared first, so the sheet is destroyed before
        // it. In the other order the parent would try to delete a child that lives on the stack.
        QMainWindow window;
        WordImportSummarySheet sheet(richImport(PendingWordImport::Mode::newPiece()), 4000, &window);
        sheet.show();
        QVERIFY(sheet.asAcademicPaper());
        // The numbers go through QLocale because the grouping sign depends on the machine: an
        // English locale gives "4,312 / 4,000", others differ.
        QCOMPARE(textOf(&sheet, QStringLiteral("wordImportWords")),
                 QLocale().toString(4312) + QStringLiteral(" / ") + QLocale().toString(4000));
        // 4312 words against a limit of 4000 leaves 312.
        QCOMPARE(textOf(&sheet, QStringLiteral("wordImportOverLimit")), QStringLiteral("312 words over the limit."));
        QVERIFY(allTexts(&sheet).contains(QStringLiteral("HEADINGS DETECTED")));
        QVERIFY(allTexts(&sheet).contains(QStringLiteral("from bold")));
        auto *withBrief = sheet.findChild<PaintedButton *>(QStringLiteral("wordImportOpenWithBrief"));
        QVERIFY(withBrief && withBrief->isVisible());
        test::screenshot(&sheet, QStringLiteral("word-import-new-piece"));

        // A spy only records what is emitted after it is made, so it has to stand before the click
        // and the key press.
        QSignalSpy confirmed(&sheet, &WordImportSummarySheet::confirmed);
        auto *toggle = sheet.findChild<CheckBox *>(QStringLiteral("academicPaperToggle"));
        // Switching the toggle off must hide the button that opens with the brief, which was
        // visible a moment ago.
        toggle->click();
        QVERIFY(!withBrief->isVisible());
        test::screenshot(&sheet, QStringLiteral("word-import-new-piece-toggle-off"));
        QTest::keyClick(&sheet, Qt::Key_Return);
        QCOMPARE(confirmed.size(), 1);
        // Both flags are false here, with the toggle off and the sheet confirmed by Return.
        // importSheetOpensWithTheBrief checks the opposite pair.
        QCOMPARE(confirmed.constFirst(), (QVariantList{false, false}));
    }

    // Every stop of the import sheet's Tab cycle shows where the keyboard
    // is, the summary that scrolls among them.
    void everyStopOfTheImportSheetShowsTheFocus()
    {
        QMainWindow window;
        WordImportSummarySheet sheet(richImport(PendingWordImport::Mode::newPiece()), 4000, &window);
        sheet.show();
        sheet.activateWindow();
        // A widget only gets keyboard focus in an active window, so walking the cycle before this
        // would find nothing focused.
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        const QList<TabStop> stops = walkTabCycle(&sheet);
        const QStringList names = stopNames(stops);
        const QString joined = names.join(QStringLiteral(", "));
        // Without this check the test could pass with the scrolling summary missing from the
        // cycle, since a stop that isn't visited can't be reported as unseen.
        QVERIFY2(names.contains(QStringLiteral("wordImportContent")), qPrintable(joined));
        const QStringList unseen = stopsShowingNoFocus(stops);
        // On failure the message names the stops that showed no focus, followed by the whole cycle
        // for comparison.
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", ")) + QStringLiteral(" of ") + joined));
    }

    // A heading takes the sheet's width: one that fits stays on one line
    // with "from bold" right after it, a longer one wraps at the sheet's
    // edge rather than in a narrow column.
    void importSheetHeadingsTakeTheWidth()
    {
        QMainWindow window;
        PendingWordImport pending = richImport(PendingWordImport::Mode::newPiece());
        const QString fits = QStringLiteral("Rivers as memory: what the delta keeps of the towns the water took");
        // The second heading is the first one with more text added, so it is sure to be longer.
        // Only the first carries false, which leaves a single "from bold" label to look for below.
        pending.document.summary.headings = {
            {fits, 2, false}, {fits + QStringLiteral(", and what the people who left carry with them"), 1, true}};
        WordImportSummarySheet sheet(pending, 4000, &window);
        sheet.show();
        // The checks that follow read widths and positions, which are only final once the window
        // has been shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QList<QLabel *> headings = sheet.findChildren<QLabel *>(QStringLiteral("wordImportHeading"));
        QCOMPARE(headings.size(), 2);
        // Measures with the label's own font, so the expected width follows the style in use and
        // isn't a fixed number of pixels.
        const QFontMetrics metrics(headings[0]->font());
        QVERIFY2(headings[0]->width() >= metrics.horizontalAdvance(fits),
                 qPrintable(QString::number(headings[0]->width())));
        // Less than two line spacings high means the text stayed on one line.
        QVERIFY(headings[0]->height() < 2 * metrics.lineSpacing());
        QLabel *bold = nullptr;
        for (QLabel *label : sheet.findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("from bold"))
                bold = label;
        }
        QVERIFY(bold);
        // QRect::right() is the last pixel inside the rectangle, so one is added to get the first
        // pixel after it. A heading at 0 with width 400 has right() 399, and the note may then
        // start anywhere from 400 to 410.
        const int afterText = headings[0]->geometry().right() + 1;
        QVERIFY2(bold->x() >= afterText && bold->x() <= afterText + 10,
                 qPrintable(QStringLiteral("%1 after %2").arg(bold->x()).arg(afterText)));

        QWidget *content = sheet.findChild<QScrollArea *>(QStringLiteral("wordImportContent"))->widget();
        // The heading's right edge is mapped into the scrolled content's coordinates, because its
        // own x counts from its direct parent and can't be compared with the content's width.
        const int right = headings[1]->mapTo(content, QPoint(headings[1]->width(), 0)).x();
        // The heading may end at most 30 pixels short of the content's edge: with content 480
        // wide, its right edge must reach 450.
        QVERIFY2(right >= content->width() - 28 - 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(right).arg(content->width())));
        // Two line spacings or more show that the longer heading wrapped and wasn't cut off on one
        // line.
        QVERIFY(headings[1]->height() >= 2 * metrics.lineSpacing());
        test::screenshot(&sheet, QStringLiteral("word-import-long-headings"));
    }

    // The brief button confirms the sheet by itself, with the toggle left as it opened, so both
    // flags come out true. No word limit is passed, and the label about exceeding it must then not
    // exist at all, even with 4312 words.
    void importSheetOpensWithTheBrief()
    {
        QMainWindow window;
        WordImportSummarySheet sheet(richImport(PendingWordImport::Mode::fillCurrent()), std::nullopt, &window);
        sheet.show();
        QSignalSpy confirmed(&sheet, &WordImportSummarySheet::confirmed);
        sheet.findChild<PaintedButton *>(QStringLiteral("wordImportOpenWithBrief"))->click();
        QCOMPARE(confirmed.constFirst(), (QVariantList{true, true}));
        QVERIFY(!sheet.findChild<QLabel *>(QStringLiteral("wordImportOverLimit")));
    }

    // An update offers no academic paper toggle and has its own heading and confirming button. The
    // change summary is set by hand here, and the sheet puts "What changes: " in front of it.
    void importSheetForAnUpdate()
    {
        QMainWindow window;
        PendingWordImport pending = richImport(PendingWordImport::Mode::update(4));
        pending.changeSummary = QStringLiteral("3 paragraphs rewritten, 1 added.");
        WordImportSummarySheet sheet(pending, std::nullopt, &window);
        sheet.show();
        QVERIFY(!sheet.findChild<CheckBox *>(QStringLiteral("academicPaperToggle")));
        QVERIFY(allTexts(&sheet).contains(QStringLiteral("UPDATE FROM WORD")));
        QVERIFY(allTexts(&sheet).contains(QStringLiteral("What changes: 3 paragraphs rewritten, 1 added.")));
        test::screenshot(&sheet, QStringLiteral("word-import-update"));
        QSignalSpy confirmed(&sheet, &WordImportSummarySheet::confirmed);
        sheet.findChild<PaintedButton *>(QStringLiteral("wordImportReplace"))->click();
        QCOMPARE(confirmed.size(), 1);
    }

    // The counterpart to richImport: only paragraphs and words are filled in. The sheet must then
    // leave out the sections that would be empty and open with the academic paper choice off.
    void importSheetOfAPlainFile()
    {
        QMainWindow window;
        PendingWordImport pending;
        pending.filename = QStringLiteral("Letter.docx");
        pending.mode = PendingWordImport::Mode::newPiece();
        pending.document.summary.paragraphCount = 6;
        pending.document.summary.academicWordCount = 410;
        WordImportSummarySheet sheet(pending, std::nullopt, &window);
        sheet.show();
        QVERIFY(!sheet.asAcademicPaper());
        QVERIFY(!allTexts(&sheet).contains(QStringLiteral("HEADINGS DETECTED")));
        QVERIFY(!allTexts(&sheet).contains(QStringLiteral("SET ASIDE OR CHANGED")));
        QSignalSpy cancelled(&sheet, &WordImportSummarySheet::cancelled);
        test::screenshot(&sheet, QStringLiteral("word-import-plain"));
        sheet.findChild<PaintedButton *>(QStringLiteral("wordImportCancel"))->click();
        QCOMPARE(cancelled.size(), 1);
    }

    // Checks the two ways a report is shown: a success in its own sheet with a Done button, and a
    // failure in the bare summary view without one.
    void exportReports()
    {
        DocxWriteSummary summary;
        summary.paragraphsKept = 40;
        summary.paragraphsRevised = 6;
        summary.paragraphsAdded = 1;
        summary.notesKept = 12;
        summary.warnings = {QStringLiteral("A table's shape changed, so it was left as it was: \u201CYear, Flow, "
                                           "Height\u201D. Check it in Word."),
                            QStringLiteral("A note was removed from \u201CThe delta keeps what the river "
                                           "forgets\u2026\u201D.")};
        WordFlowFixture f;
        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        const WordExportReport report = WordExportReport::success(WordExportReport::Origin::composition,
                                                                  QStringLiteral("Essay (Scrivet).docx"), summary);
        // The report has to be set on the flow as well as handed to the sheet, because the last
        // check on this sheet is that Done clears it from the flow.
        wordExport.setWordExportReport(report);
        QVERIFY(WordExportReportSheet::shows(report));
        // The sheet turns down this failed export from finishing. FinalMomentSheet shows its
        // export report inside itself, as finalMomentSheetExportsAndReports checks.
        QVERIFY(!WordExportReportSheet::shows(WordExportReport::failed(WordExportReport::Origin::final, QString())));
        QMainWindow window;
        WordExportReportSheet sheet(report, wordExport, &window);
        sheet.show();
        // Lays the sheet out at once. Otherwise the layout waits for an event that this test
        // hasn't processed yet.
        sheet.layout()->activate();
        QCOMPARE(textOf(&sheet, QStringLiteral("wordExportSaved")),
                 QStringLiteral("Saved \u201CEssay (Scrivet).docx\u201D."));
        QVERIFY(allTexts(&sheet).contains(QStringLiteral("CHECK IN WORD")));
        test::screenshot(&sheet, QStringLiteral("word-export-report"));
        sheet.findChild<PaintedButton *>(QStringLiteral("wordExportDone"))->click();
        QVERIFY(!wordExport.wordExportReport());

        WordExportSummaryView failure(
            WordExportReport::failed(WordExportReport::Origin::composition,
                                     QStringLiteral("That's your original file. Scrivet never writes over it; choose "
                                                    "another name.")),
            nullptr);
        failure.setFixedWidth(480);
        // The view stands alone here, with no sheet to size it, so its height is worked out from
        // its fixed width to make room for the wrapped message.
        failure.resize(480, failure.heightForWidth(480));
        failure.show();
        QVERIFY(allTexts(&failure).contains(QStringLiteral("EXPORT TO WORD")));
        QVERIFY(!failure.findChild<PaintedButton *>(QStringLiteral("wordExportDone")));
        test::screenshot(&failure, QStringLiteral("word-export-failure"));
    }

    // Finishing end to end: the sheet shows the moment, exports into a new
    // Word file and reports it inside itself; Done clears both.
    void finalMomentSheetExportsAndReports()
    {
        WordFlowFixture f;
        Project *project = f.project(QStringLiteral("On Rivers"));
        project->writingTypeRaw.set(QStringLiteral("academicPaper"));
        // The draft holds two words and the paragraph below holds seven, which is where "2 → 7
        // words" in the summary comes from. Changing either text changes that line.
        f.draft(project, std::nullopt, 1, 1)->body.set(QStringLiteral("Water runs."));
        f.paragraph(project, QStringLiteral("Water runs downhill to the sea, always."));
        f.workspace().setActiveProject(project);
        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        WorkspaceFinishing finishing(f.workspace(), wordExport, f.chooser());
        // Marking the piece final saves the current text as the next version, v2 after the v1
        // draft, and returns the moment that the sheet displays.
        const std::optional<FinalMoment> moment = finishing.markFinal(*project, std::nullopt, WorkspaceFixture::at(2));
        QVERIFY(moment);

        QMainWindow window;
        FinalMomentSheet sheet(*moment, finishing, wordExport, f.workspace(), &window);
        sheet.show();
        QCOMPARE(textOf(&sheet, QStringLiteral("finalMomentTitle")), QStringLiteral("\u201COn Rivers\u201D is done."));
        QCOMPARE(textOf(&sheet, QStringLiteral("finalMomentSummary")),
                 QStringLiteral("v1 \u2192 v2 \u00B7 2 \u2192 7 words"));
        QVERIFY(textOf(&sheet, QStringLiteral("finalMomentBody"))
                    .startsWith(QStringLiteral("It's saved as v2 and marked final")));
        QCOMPARE(sheet.findChild<PaintedButton *>(QStringLiteral("finalExportToWord"))->toolTip(),
                 QStringLiteral("Save the piece as a Word file, with its headings, notes, and tables."));
        test::screenshot(&sheet, QStringLiteral("word-final-moment"));

        // The answer must be in place before the click, because the export asks the chooser for a
        // location while the click is being handled.
        f.chooser().answerSave(f.filePath(QStringLiteral("On Rivers (Scrivet).docx")));
        sheet.findChild<PaintedButton *>(QStringLiteral("finalExportToWord"))->click();
        // The file is looked for straight after the click with no waiting, so the export has to
        // finish before click() returns.
        QVERIFY(QFile::exists(f.filePath(QStringLiteral("On Rivers (Scrivet).docx"))));
        QVERIFY(sheet.findChild<WordExportSummaryView *>());
        sheet.layout()->activate();
        test::screenshot(&sheet, QStringLiteral("word-final-moment-exported"));

        // One click has to clear state in two flows: the moment held by finishing and the report
        // held by the export.
        sheet.findChild<PaintedButton *>(QStringLiteral("finalDone"))->click();
        QVERIFY(!finishing.finalMoment());
        QVERIFY(!wordExport.wordExportReport());
    }

    // When the save fails, the writer must still get the sheet, with the failure as its body text
    // and both ways of taking the text out, copying and exporting, still enabled.
    void finalMomentSheetShowsAFailedSave()
    {
        WordFlowFixture f;
        Project *project = f.project(QStringLiteral("Letter to the council"));
        f.paragraph(project, QStringLiteral("Dear council, the river needs you."));
        // Saved before the database is locked below, so that the only save to fail is the one made
        // by markFinal.
        f.context().save();
        f.workspace().setActiveProject(project);
        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        WorkspaceFinishing finishing(f.workspace(), wordExport, f.chooser());
        std::optional<FinalMoment> moment;
        {
            PlainConnection other(f.path());
            // BEGIN IMMEDIATE takes SQLite's write lock at once, and SQLite allows one writer at a
            // time. While this second connection holds it, the save inside markFinal can't go
            // through. The lock must be held across that call and is released right after it.
            QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
            moment = finishing.markFinal(*project, std::nullopt, WorkspaceFixture::at(2));
            other.exec(QStringLiteral("ROLLBACK"));
        }
        // A failed save still returns a moment, with the reason kept separately in saveFailure().
        // Both are needed to build and check the sheet.
        QVERIFY(moment && finishing.saveFailure());
        QMainWindow window;
        FinalMomentSheet sheet(*moment, finishing, wordExport, f.workspace(), &window);
        sheet.show();
        QCOMPARE(textOf(&sheet, QStringLiteral("finalMomentBody")), *finishing.saveFailure());
        QVERIFY(sheet.findChild<PaintedButton *>(QStringLiteral("finalCopyText"))->isEnabled());
        QVERIFY(sheet.findChild<PaintedButton *>(QStringLiteral("finalExportToWord"))->isEnabled());
        QVERIFY(allTexts(&sheet).contains(QStringLiteral("READY TO SUBMIT")));
        test::screenshot(&sheet, QStringLiteral("word-final-moment-save-failed"));
    }

    // Runs the desk import from the chooser's answer to an open piece. The sheet is looked up
    // right after start(), so it must be shown without blocking; a modal loop there would stop the
    // test.
    void deskImportShowsTheSheetThenStartsThePiece()
    {
        WordFlowFixture f;
        f.chooser().answerOpen(f.writeDocx(QStringLiteral("Rivers.docx"), QStringLiteral("# On Rivers\n\nWater.")));
        QMainWindow window;
        window.resize(1000, 800);
        window.show();
        DeskWordImport import(f.workspace(), f.chooser(), &window);
        QSignalSpy finished(&import, &DeskWordImport::finished);
        import.start();
        auto *sheet = window.findChild<WordImportSummarySheet *>();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        sheet->findChild<PaintedButton *>(QStringLiteral("wordImportOpen"))->click();
        QCOMPARE(finished.size(), 1);
        QVERIFY(f.workspace().activeProject());
    }

    // The panels are Qt's own dialogs, so the flows' button texts and
    // messages show as worded.
    void dialogChooserOpensOneWordFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Essay.docx"));
        // Creates an empty file, closed again when the temporary goes away. The open panel accepts
        // only files that exist.
        QFile(path).open(QIODevice::WriteOnly);
        DialogFileChooser chooser(nullptr);
        QString acceptText;
        QString message;
        // Queued before the chooser is called, because that call doesn't return until the dialog
        // closes. The timer fires in the dialog's own event loop, when the dialog is the active
        // modal widget.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->resize(640, 420);
            // The wording is copied out while the dialog is open and compared after the chooser
            // has returned.
            acceptText = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open)->text();
            message = dialog->findChild<QLabel *>(QStringLiteral("fileChooserMessage"))->text();
            test::screenshot(dialog, QStringLiteral("word-open-panel"));
            dialog->selectFile(path);
            // QFileDialog::accept() is protected, so it is invoked by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const std::optional<QString> chosen =
            chooser.chooseFileToOpen({QStringLiteral("Use This File"),
                                      QStringLiteral("Where is \u201CEssay.docx\u201D?"),
                                      {FileChooser::docxFilter()}});
        QCOMPARE(acceptText, QStringLiteral("Use This File"));
        QCOMPARE(message, QStringLiteral("Where is \u201CEssay.docx\u201D?"));
        QCOMPARE(chosen, path);
    }

    void dialogChooserOpensSeveralFiles_data()
    {
        QTest::addColumn<bool>("accepts");
        QTest::newRow("two files chosen") << true;
        QTest::newRow("cancelled") << false;
    }

    void dialogChooserOpensSeveralFiles()
    {
        QFETCH(bool, accepts);
        QTemporaryDir dir;
        const QStringList paths{dir.filePath(QStringLiteral("Rubric.docx")), dir.filePath(QStringLiteral("Prompt.md"))};
        for (const QString &path : paths)
            QFile(path).open(QIODevice::WriteOnly);
        DialogFileChooser chooser(nullptr);
        // Starts at a value other than the expected one, so the comparison below fails if the
        // timer's code never got as far as reading the mode.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            mode = dialog->fileMode();
            if (!accepts) {
                dialog->reject();
                return;
            }
            // The names selected next have no path, so the dialog must be in their folder first
            // for them to resolve.
            dialog->setDirectory(dir.path());
            // Quoted names separated by spaces are how the dialog's name field holds more than one
            // file.
            dialog->selectFile(QStringLiteral("\"Rubric.docx\" \"Prompt.md\""));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const QStringList chosen = chooser.chooseFilesToOpen(
            {QStringLiteral("Add"), QStringLiteral("Choose the assignment, rubric, or a reference."), {}});
        QCOMPARE(mode, QFileDialog::ExistingFiles);
        // Cancelling gives an empty list. Otherwise the full paths come back in the order they
        // were named.
        QCOMPARE(chosen, accepts ? paths : QStringList());
    }

    // Reads what the save panel proposes and then cancels it, so the test also shows that a
    // cancelled save returns no path.
    void dialogChooserProposesANameAndFolder()
    {
        QTemporaryDir dir;
        DialogFileChooser chooser(nullptr);
        QString proposed;
        QString folder;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->resize(640, 420);
            folder = dialog->directory().absolutePath();
            // value(0) gives an empty string if nothing is selected, where indexing the list would
            // assert.
            proposed = dialog->selectedFiles().value(0);
            test::screenshot(dialog, QStringLiteral("word-save-panel"));
            dialog->reject();
        });
        const std::optional<QString> chosen = chooser.chooseSaveLocation(
            {QStringLiteral("Your original stays as it is. Scrivet saves a copy with your changes."),
             QStringLiteral("Essay (Scrivet).docx"),
             dir.path(),
             {FileChooser::docxFilter()}});
        QVERIFY(!chosen);
        QCOMPARE(folder, QDir(dir.path()).absolutePath());
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("Essay (Scrivet).docx"));
    }

    // A panel asked for no folder opens where the writer last chose a file,
    // to open or to save, else in the Documents folder, else at home: never
    // in the program's working folder. A folder asked for comes first.
    void dialogChooserStartsWhereTheWriterWorks_data()
    {
        // The columns are the situation, then the expected folder: whether Documents exists, what
        // was chosen earlier, whether an open or a save panel is tested, and whether a folder is
        // asked for. In "a folder asked for", the earlier save leaves Letters as the last folder,
        // yet the panel must open in Originals.
        QTest::addColumn<bool>("documentsExist");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("openPanel");
        QTest::addColumn<bool>("folderAsked");
        QTest::addColumn<QString>("opensIn");
        const QString nothing = QStringLiteral("nothing");
        const QString saved = QStringLiteral("saved");
        const QString opened = QStringLiteral("opened");
        QTest::newRow("first save") << true << nothing << false << false << QStringLiteral("Documents");
        QTest::newRow("no Documents folder") << false << nothing << false << false << QStringLiteral("home");
        QTest::newRow("save after a save elsewhere") << true << saved << false << false << QStringLiteral("Letters");
        QTest::newRow("save after opening a file") << true << opened << false << false << QStringLiteral("Letters");
        QTest::newRow("a folder asked for") << true << saved << false << true << QStringLiteral("Originals");
        QTest::newRow("first open") << true << nothing << true << false << QStringLiteral("Documents");
        QTest::newRow("open after a save elsewhere") << true << saved << true << false << QStringLiteral("Letters");
    }

    void dialogChooserStartsWhereTheWriterWorks()
    {
        QFETCH(bool, documentsExist);
        QFETCH(QString, before);
        QFETCH(bool, openPanel);
        QFETCH(bool, folderAsked);
        QFETCH(QString, opensIn);
        QTemporaryDir root;
        const QDir folders(root.path());
        for (const QString &name :
             {QStringLiteral("Documents"), QStringLiteral("Letters"), QStringLiteral("Originals")}) {
            // Letters and Originals are made in every row. Documents is left out when the row says
            // so, which forces the fall back to the home folder.
            if (name != QStringLiteral("Documents") || documentsExist)
                QVERIFY(folders.mkpath(name));
        }
        const QString letter = folders.filePath(QStringLiteral("Letters/Letter.docx"));
        QFile(letter).open(QIODevice::WriteOnly);
        // The Documents folder is passed in, so the test uses one inside its temporary folder and
        // not the real one. The same chooser serves both panels below, which lets the first choice
        // steer the second.
        DialogFileChooser chooser(nullptr, folders.filePath(QStringLiteral("Documents")));
        const QStringList docx{FileChooser::docxFilter()};
        // Plays the writer's earlier choice. Whether saved or opened, the file lies in Letters, so
        // that is the folder the second panel should remember.
        if (before != QStringLiteral("nothing")) {
            QTimer::singleShot(0, this, [&] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                // A new file when saving: an existing one would ask to be replaced.
                dialog->selectFile(before == QStringLiteral("saved")
                                       ? folders.filePath(QStringLiteral("Letters/Reply.docx"))
                                       : letter);
                QMetaObject::invokeMethod(dialog, "accept");
            });
            if (before == QStringLiteral("saved"))
                QVERIFY(chooser.chooseSaveLocation({QString(), QStringLiteral("Reply.docx"), std::nullopt, docx}));
            else
                QVERIFY(chooser.chooseFileToOpen({QStringLiteral("Open"), QString(), docx}));
        }
        QString folder;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            folder = dialog->directory().absolutePath();
            // Wrapped in a QByteArray so that the text is compared; two plain char pointers would
            // be compared by address. One row is enough for the picture.
            if (QByteArray(QTest::currentDataTag()) == "first save") {
                dialog->resize(640, 420);
                test::screenshot(dialog, QStringLiteral("word-save-panel-documents"));
            }
            dialog->reject();
        });
        if (openPanel) {
            QVERIFY(!chooser.chooseFileToOpen({QStringLiteral("Open"), QString(), docx}));
        } else {
            const std::optional<QString> asked =
                folderAsked ? std::optional(folders.filePath(QStringLiteral("Originals"))) : std::nullopt;
            QVERIFY(!chooser.chooseSaveLocation({QString(), QStringLiteral("Essay (Scrivet).docx"), asked, docx}));
        }
        // "home" stands for the user's real home folder, which isn't under the temporary root like
        // the others.
        QCOMPARE(folder,
                 opensIn == QStringLiteral("home") ? QDir::home().absolutePath() : folders.absoluteFilePath(opensIn));
    }

    // The save panel is the desktop's own chooser where it has one, and a
    // typed name without the format's extension gets it.
    void dialogChooserCompletesATypedName_data()
    {
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        // The rows turn on what counts as an extension. ".final" is not one for this format, so
        // .docx is added after it; ".DOCX" matches despite its case and is kept as typed. With the
        // Markdown filters a bare name gets .md, while .txt is already accepted and stays.
        const QStringList docx{FileChooser::docxFilter()};
        QTest::newRow("bare name") << docx << QStringLiteral("Essay") << QStringLiteral("Essay.docx");
        QTest::newRow("other dot") << docx << QStringLiteral("Essay.final") << QStringLiteral("Essay.final.docx");
        QTest::newRow("upper case") << docx << QStringLiteral("Essay.DOCX") << QStringLiteral("Essay.DOCX");
        QTest::newRow("markdown") << FileChooser::markdownFilters() << QStringLiteral("Notes")
                                  << QStringLiteral("Notes.md");
        QTest::newRow("plain text kept") << FileChooser::markdownFilters() << QStringLiteral("Notes.txt")
                                         << QStringLiteral("Notes.txt");
    }

    void dialogChooserCompletesATypedName()
    {
        QFETCH(QStringList, filters);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QTemporaryDir dir;
        DialogFileChooser chooser(nullptr);
        bool desktopChooserAsked = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // With this option unset, Qt is free to use the platform's own dialog. It is read here
            // because the dialog can't be reached after the call returns.
            desktopChooserAsked = !dialog->testOption(QFileDialog::DontUseNativeDialog);
            dialog->selectFile(QDir(dir.path()).filePath(typed));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const std::optional<QString> chosen =
            chooser.chooseSaveLocation({QString(), QStringLiteral("Essay.docx"), dir.path(), filters});
        QVERIFY(desktopChooserAsked);
        QVERIFY(chosen);
        QCOMPARE(QFileInfo(*chosen).fileName(), saved);
        // Completing a finished path again must change nothing, so Essay.docx can't turn into
        // Essay.docx.docx if it passes through twice.
        QCOMPARE(FileChooser::completedSavePath(*chosen, filters), *chosen);
    }

    void deskImportShowsTheError_data()
    {
        QTest::addColumn<int>("answer");
        // Zero means clicking the OK button; the other rows hold the key to press, stored as an
        // int because the column is one.
        QTest::newRow("OK clicked") << 0;
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }

    void deskImportShowsTheError()
    {
        QFETCH(int, answer);
        WordFlowFixture f;
        // A .docx file is a zip package, so these plain bytes make the import fail on reading
        // although the name looks right.
        f.chooser().answerOpen(f.writeBytes(QStringLiteral("Notes.docx"), QByteArrayLiteral("not a package")));
        QMainWindow window;
        window.show();
        DeskWordImport import(f.workspace(), f.chooser(), &window);
        QSignalSpy failed(&import, &DeskWordImport::failed);
        import.start();
        QCOMPARE(failed.size(), 1);
        auto *alert = window.findChild<QDialog *>(QStringLiteral("wordImportError"));
        QVERIFY(alert && alert->isVisible());
        QCOMPARE(textOf(alert, QStringLiteral("alertTitle")), QStringLiteral("Couldn't open that Word file"));
        // The alert must show the same message that the failed signal carried, so listeners and
        // the writer are told the same thing.
        QCOMPARE(textOf(alert, QStringLiteral("alertMessage")), failed.constFirst().constFirst().toString());
        if (answer == 0)
            test::screenshot(alert, QStringLiteral("word-import-error"));
        QVERIFY(import.flow().wordImportError());
        if (answer == 0)
            alert->findChild<PaintedButton *>(QStringLiteral("wordImportErrorOK"))->click();
        else
            QTest::keyClick(alert, Qt::Key(answer));
        // The flow's error is cleared at once, but the dialog may go only when events are
        // processed. That is why the next check keeps trying for a while and this one doesn't.
        QVERIFY(!import.flow().wordImportError());
        QTRY_VERIFY(!window.findChild<QDialog *>(QStringLiteral("wordImportError")));
    }
};

// Provides main() with an application object and runs the class above. Since that class uses
// Q_OBJECT inside a .cpp file, the moc output has to be included here, after its definition.
QTEST_MAIN(TestWordSheets)
#include "tst_word_sheets.moc"
