/*
 * Tests bringing a Word file in, from the open panel to a new piece. WordImportFlow's start asks
 * the chooser and reads the file, leaving either a pending import or an error sentence; confirm
 * then turns the pending import into the active project, and cancel drops it. Confirming also
 * leaves an opening request in the workspace that carries the file on to the composition room. The
 * later tests skip the flow and check the sheet's sentences straight from WordImportSummaryText.
 */
#include "WordFlowFixture.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "word/flows/WordFilePicker.h"
#include "word/flows/WordImportFlow.h"
#include "word/flows/WordImportSummaryText.h"
#include "word/reader/DocxReader.h"

#include <QSignalSpy>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;

class TestWordImport : public QObject {
    Q_OBJECT

private slots:
    void picksAndReadsAFile()
    {
        WordFlowFixture f;
        const QString path = f.writeDocx(QStringLiteral("Essay.docx"), QStringLiteral("# On Rivers\n\nWater runs."));
        f.chooser().answerOpen(path);
        // The second argument becomes the panel's prompt, so each caller can name the button for
        // its own purpose.
        const std::optional<PickedWordFile> picked = pickWordFile(f.chooser(), QStringLiteral("Update"));
        QVERIFY(picked);
        QCOMPARE(picked->filename, QStringLiteral("Essay.docx"));
        // The raw bytes and the address travel with the parsed document, so the file need not be
        // read again to keep the original.
        QCOMPARE(picked->original.data, WordFlowFixture::readBytes(path));
        QCOMPARE(picked->original.sourceURL, QUrl::fromLocalFile(path));
        QVERIFY(picked->document.bodyMarkdown.contains(QStringLiteral("Water runs.")));
        const FileChooser::OpenRequest &asked = f.chooser().openRequests.constFirst();
        QCOMPARE(asked.prompt, QStringLiteral("Update"));
        QCOMPARE(asked.message, QStringLiteral("Choose a Word file (.docx)."));
        QCOMPARE(asked.nameFilters, QStringList{FileChooser::docxFilter()});
    }

    void refusesWhatCannotBeRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("sentence");
        // A size of zero or more makes the body resize the file; -1 leaves the bytes as written.
        // An empty sentence means any error text will do, as long as there is one.
        QTest::newRow("over the limit by one byte")
            << QByteArray() << DocxReader::maxFileSize + 1 << QStringLiteral("Big.docx is too large to import.");
        QTest::newRow("not a Word package") << QByteArrayLiteral("plain words") << qint64(-1) << QString();
    }

    void refusesWhatCannotBeRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(QString, sentence);
        WordFlowFixture f;
        const QString path = f.writeBytes(QStringLiteral("Big.docx"), bytes);
        // Growing the file gives it the forbidden size without the test having to build that much
        // data.
        if (size >= 0)
            QVERIFY(QFile::resize(path, size));
        f.chooser().answerOpen(path);
        WordImportFlow flow(f.workspace(), f.chooser());
        QSignalSpy failed(&flow, &WordImportFlow::failed);
        flow.start();
        // The signal is already there when start returns, so the flow's state can be checked
        // without waiting.
        QCOMPARE(failed.size(), 1);
        QVERIFY(!flow.pendingWordImport());
        QVERIFY(flow.wordImportError());
        QVERIFY(!flow.wordImportError()->isEmpty());
        if (!sentence.isEmpty())
            QCOMPARE(*flow.wordImportError(), sentence);
        // The signal carries the same sentence the flow keeps, so listeners and later readers
        // agree.
        QCOMPARE(failed.constFirst().constFirst().toString(), *flow.wordImportError());
        QVERIFY(!f.workspace().activeProject());
    }

    void aMissingFileIsUnreadable()
    {
        WordFlowFixture f;
        // The path is handed over without a file ever being written there, as when one vanishes
        // after being chosen.
        f.chooser().answerOpen(f.filePath(QStringLiteral("Gone.docx")));
        WordImportFlow flow(f.workspace(), f.chooser());
        flow.start();
        QCOMPARE(flow.wordImportError(), QStringLiteral("Couldn't read Gone.docx."));
    }

    void cancellingThePanelChangesNothing()
    {
        WordFlowFixture f;
        f.chooser().answerOpen(std::nullopt);
        WordImportFlow flow(f.workspace(), f.chooser());
        QSignalSpy cancelled(&flow, &WordImportFlow::cancelled);
        flow.start();
        QCOMPARE(cancelled.size(), 1);
        QVERIFY(!flow.pendingWordImport());
        // Closing the panel is a choice and not an error, so only cancelled is emitted.
        QVERIFY(!flow.wordImportError());
    }

    void confirmingStartsANewPieceFromTheFile_data()
    {
        QTest::addColumn<bool>("academic");
        QTest::addColumn<bool>("addBrief");
        QTest::newRow("plain") << false << false;
        QTest::newRow("academic paper") << true << false;
        // The brief is asked for only together with an academic paper.
        QTest::newRow("academic paper, brief next") << true << true;
    }

    void confirmingStartsANewPieceFromTheFile()
    {
        QFETCH(bool, academic);
        QFETCH(bool, addBrief);
        WordFlowFixture f;
        const QString path =
            f.writeDocx(QStringLiteral("Rivers.docx"), QStringLiteral("# On Rivers\n\nWater runs downhill."));
        f.chooser().answerOpen(path);
        WordImportFlow flow(f.workspace(), f.chooser());
        QSignalSpy finished(&flow, &WordImportFlow::finished);
        flow.start();
        QVERIFY(flow.pendingWordImport());
        // Taken as a copy, because confirm clears the flow's pending import and the document is
        // compared again further down.
        const PendingWordImport pending = *flow.pendingWordImport();
        QCOMPARE(pending.mode, PendingWordImport::Mode::newPiece());
        QCOMPARE(pending.filename, QStringLiteral("Rivers.docx"));

        flow.confirm(academic, addBrief);
        QVERIFY(!flow.pendingWordImport());
        QCOMPARE(finished.size(), 1);
        Project *project = f.workspace().activeProject();
        QVERIFY(project);
        QCOMPARE(finished.constFirst().constFirst().toUuid(), project->id());
        // The title comes from the heading inside the document, not from the file name "Rivers".
        QCOMPARE(project->title(), QStringLiteral("On Rivers"));
        // Compares two truth values: with academic off, the row demands that the type is not
        // academicPaper.
        QCOMPARE(project->writingTypeRaw() == QStringLiteral("academicPaper"), academic);
        QCOMPARE(project->currentPhaseRaw(), QStringLiteral("composition"));
        // The brief sheet is requested by project id, and the request has to be missing when no
        // brief was asked for.
        QCOMPARE(f.workspace().pendingBriefSheetProjectID(),
                 addBrief ? std::optional(project->id()) : std::optional<QUuid>());

        const std::optional<CompositionOpeningRequest> &opening = f.workspace().pendingCompositionOpening();
        QVERIFY(opening);
        QCOMPARE(opening->projectID, project->id());
        const Prompt *prompt = f.workspace().activePrompt();
        // There may be no active prompt. The request then has to carry no prompt id, instead of a
        // stale one.
        QCOMPARE(opening->promptID, prompt ? std::optional(prompt->id()) : std::optional<QUuid>());
        // Gives null when the piece is to open in some other way, so the check guards the reads
        // below.
        const auto *word = std::get_if<CompositionOpening::WordFile>(&opening->opening.how);
        QVERIFY(word);
        QCOMPARE(word->file.filename, QStringLiteral("Rivers.docx"));
        // The document and its original bytes have to reach the composition room just as they were
        // picked.
        QCOMPARE(word->file.document, pending.document);
        QCOMPARE(word->file.original, pending.original);

        // Saved: the piece reads back from the file with its title.
        Project *reread = f.reopened(project);
        QVERIFY(reread);
        QCOMPARE(reread->title(), QStringLiteral("On Rivers"));
    }

    void cancellingTheSheetDropsThePendingImport()
    {
        WordFlowFixture f;
        f.chooser().answerOpen(f.writeDocx(QStringLiteral("A.docx"), QStringLiteral("Words.")));
        WordImportFlow flow(f.workspace(), f.chooser());
        QSignalSpy cancelled(&flow, &WordImportFlow::cancelled);
        flow.start();
        QVERIFY(flow.pendingWordImport());
        // The sheet's cancel emits the same signal as closing the panel, but here there is a
        // pending import to drop.
        flow.cancel();
        QVERIFY(!flow.pendingWordImport());
        QCOMPARE(cancelled.size(), 1);
        QVERIFY(!f.workspace().activeProject());
        QVERIFY(!f.workspace().pendingCompositionOpening());
    }

    void aFailedPickKeepsThePendingImport()
    {
        WordFlowFixture f;
        f.chooser().answerOpen(f.writeDocx(QStringLiteral("A.docx"), QStringLiteral("Words.")));
        // Answers are used in the order they were queued: the first start gets A.docx, the second
        // gets B.docx, which is no Word package.
        f.chooser().answerOpen(f.writeBytes(QStringLiteral("B.docx"), QByteArrayLiteral("nope")));
        WordImportFlow flow(f.workspace(), f.chooser());
        flow.start();
        // Copied before the second start, so that the comparison is with the state as it was and
        // not with itself.
        const std::optional<PendingWordImport> first = flow.pendingWordImport();
        flow.start();
        QCOMPARE(flow.pendingWordImport(), first);
        // The pending import and the error stand side by side: a failed pick adds its sentence
        // without costing the writer the earlier file.
        QVERIFY(flow.wordImportError());
    }

    void academicToggleStartsFromNotesAndHeadings_data()
    {
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("headings");
        QTest::addColumn<bool>("on");
        // A single note is enough by itself, while headings count from three upwards; the two rows
        // below sit on either side of that line.
        QTest::newRow("one note, no headings") << 1 << 0 << true;
        QTest::newRow("two headings") << 0 << 2 << false;
        QTest::newRow("three headings") << 0 << 3 << true;
    }

    void academicToggleStartsFromNotesAndHeadings()
    {
        QFETCH(int, notes);
        QFETCH(int, headings);
        QFETCH(bool, on);
        ImportSummary summary;
        summary.noteCount = notes;
        for (int i = 0; i < headings; ++i)
            summary.headings << ImportSummary::Heading{QStringLiteral("H"), 1, true};
        QCOMPARE(WordImportSummaryText::startsAsAcademicPaper(summary), on);
    }

    void wordsAgainstTheLimit()
    {
        using namespace WordImportSummaryText;
        // The expected text is built with QLocale, so the test holds whatever grouping sign the
        // machine uses.
        QCOMPARE(wordsValue(1200, std::nullopt), QLocale().toString(1200));
        QCOMPARE(wordsValue(1200, 1200), QLocale().toString(1200) + QStringLiteral(" / ") + QLocale().toString(1200));
        // Meeting the limit exactly is not going over it. Only beyond it does a line appear: 1,250
        // - 1,200 = 50.
        QVERIFY(!overLimitLine(1200, 1200));
        QVERIFY(!overLimitLine(1200, std::nullopt));
        QCOMPARE(overLimitLine(1250, 1200), QStringLiteral("50 words over the limit."));
    }

    void replaceNoteNamesTheVersion()
    {
        PendingWordImport pending;
        // An update may not know the version it replaces, and the sentence then says "a version"
        // where it would give a number.
        pending.mode = PendingWordImport::Mode::update(std::nullopt);
        QVERIFY(
            WordImportSummaryText::replaceNote(pending)->endsWith(QStringLiteral("stays in Versions as a version.")));
        pending.mode = PendingWordImport::Mode::update(4);
        QVERIFY(WordImportSummaryText::replaceNote(pending)->endsWith(QStringLiteral("stays in Versions as v4.")));
        pending.changeSummary = QStringLiteral("Two paragraphs rewritten.");
        QCOMPARE(WordImportSummaryText::changeLine(pending), QStringLiteral("What changes: Two paragraphs rewritten."));
        // The change summary set above is left in place, so the missing change line has to come
        // from the mode: a new piece replaces nothing.
        pending.mode = PendingWordImport::Mode::newPiece();
        QVERIFY(!WordImportSummaryText::replaceNote(pending));
        QVERIFY(!WordImportSummaryText::changeLine(pending));
        QCOMPARE(WordImportSummaryText::eyebrow(pending.mode), QStringLiteral("OPEN A WORD FILE"));
        QCOMPARE(WordImportSummaryText::eyebrow(PendingWordImport::Mode::update(1)),
                 QStringLiteral("UPDATE FROM WORD"));
    }

    void setAsideItems_data()
    {
        QTest::addColumn<QStringList>("frontMatter");
        QTest::addColumn<ImportSummary>("summary");
        QTest::addColumn<QStringList>("items");
        ImportSummary one;
        one.frontMatterParagraphCount = 1;
        QTest::newRow("one front-matter paragraph")
            << QStringList{QStringLiteral("Jane Doe")} << one
            << QStringList{QStringLiteral("Front matter set aside: 1 paragraph (starting \u201CJane Doe\u201D). "
                                          "Critique won't read it; it's kept with the piece.")};
        // Two paragraphs are counted though neither has visible text, so the sentence keeps the
        // count and drops the quotation.
        ImportSummary blank;
        blank.frontMatterParagraphCount = 2;
        QTest::newRow("blank front matter quotes nothing")
            << QStringList{QStringLiteral(" \t"), QString()} << blank
            << QStringList{QStringLiteral(
                   "Front matter set aside: 2 paragraphs. Critique won't read it; it's kept with the piece.")};
        // 100 letters, so the cut at 60 keeps all 40 of the first kind and 20 of the second, with
        // no sign that the text was shortened.
        const QString hundred = QString(40, QLatin1Char('a')) + QString(60, QLatin1Char('b'));
        QTest::newRow("long opening cut at 60")
            << QStringList{hundred} << one
            << QStringList{QStringLiteral("Front matter set aside: 1 paragraph (starting \u201C") + hundred.left(60) +
                           QStringLiteral("\u201D). Critique won't read it; it's kept with the piece.")};
        // Sixty characters, not sixty UTF-16 units: 58 letters, a character
        // outside the first plane (two units) and an accented letter made of
        // two code points.
        QTest::newRow("cut at 60 characters, never inside one")
            << QStringList{QString(58, QLatin1Char('c')) + QStringLiteral("\U0001D11Ee\u0301") +
                           QStringLiteral("rest of the line")}
            << one
            << QStringList{QStringLiteral("Front matter set aside: 1 paragraph (starting \u201C") +
                           QString(58, QLatin1Char('c')) + QStringLiteral("\U0001D11Ee\u0301") +
                           QStringLiteral("\u201D). Critique won't read it; it's kept with the piece.")};
        // Sets the remaining conditions at once, because the order of the sentences is part of
        // what is tested. Counts of one and of more are mixed to cover both singular and plural.
        // No front matter is given, so that sentence has to stay away.
        ImportSummary all;
        all.hasTrackedChanges = true;
        all.omittedFigureCount = 1;
        all.omittedEquationCount = 2;
        all.unreferencedNoteCount = 1;
        all.joinedMultiParagraphNoteCount = 3;
        QTest::newRow("every other condition, in order")
            << QStringList() << all
            << QStringList{QStringLiteral(
                               "The file had tracked changes. Scrivet took the text as if every change were accepted."),
                           QStringLiteral("1 figure left out, marked [figure omitted] in the text."),
                           QStringLiteral("2 equations left out, marked [equation omitted] in the text."),
                           QStringLiteral("1 note never cited in the body, not imported."),
                           QStringLiteral("3 notes with several paragraphs joined into one.")};
        // A default summary gives an empty list and not a list with an empty sentence.
        QTest::newRow("nothing set aside") << QStringList() << ImportSummary() << QStringList();
    }

    void setAsideItems()
    {
        QFETCH(QStringList, frontMatter);
        QFETCH(ImportSummary, summary);
        QFETCH(QStringList, items);
        ImportedDocument document;
        document.frontMatter = frontMatter;
        document.summary = summary;
        // The whole list is compared, so a missing, extra or misplaced sentence fails the row.
        QCOMPARE(WordImportSummaryText::setAsideItems(document), items);
    }
};

QTEST_GUILESS_MAIN(TestWordImport)
#include "tst_word_import.moc"
