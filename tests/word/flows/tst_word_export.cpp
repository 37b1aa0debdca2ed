/*
 * Tests exporting a piece to a Word file, using real files in the fixture's folders and scripted
 * answers in place of the open and save panels. The usual case queues the chooser's answers, calls
 * exportToWord, then looks at the report, the recorded panel requests and the bytes on disk. A
 * piece with no import behind it gets a fresh document. An imported one is written into a copy of
 * its original, taken from ImportedOriginalStore or, failing that, from a file the writer locates.
 * The original has to keep its bytes, so refusals are checked by their sentence and by reading the
 * file back.
 */
#include "WordFlowFixture.h"
#include "app/ImportedOriginalStore.h"
#include "model/project/Project.h"
#include "word/flows/ExportFiles.h"
#include "word/flows/FinalMoment.h"
#include "word/flows/WorkspaceWordExport.h"
#include "word/reader/DocxReader.h"
#include "word/zip/ZipArchive.h"

#include <QSignalSpy>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// The two texts differ in the middle paragraph only, which is why writing revisedText back has to
// count exactly one revised paragraph.
const QString originalText = QStringLiteral("# On Rivers\n\nWater runs downhill.\n\nThe sea waits.");
const QString revisedText = QStringLiteral("# On Rivers\n\nWater runs downhill, always.\n\nThe sea waits.");
// Compared as a whole sentence, so a change of wording in the exporter has to be made here too.
const QString refusal = QStringLiteral("That's your original file. Scrivet never writes over it; choose another name.");

// A piece opened from "Essay.docx" in the writer's folder, its bytes kept
// as the composition room keeps them.
struct ImportedPiece {
    // With keep false the file is still written to disk, but the store gets no bytes, so an export
    // has to ask for the original through the open panel.
    explicit ImportedPiece(WordFlowFixture &f, bool keep = true)
        : path(f.writeDocx(QStringLiteral("papers/Essay.docx"), originalText))
        , bytes(WordFlowFixture::readBytes(path))
        , project(f.project(QStringLiteral("On Rivers")))
    {
        // Has to match the name given to the store below: kept bytes are looked up by project id
        // and filename together.
        project->importedSourceFilename.set(QStringLiteral("Essay.docx"));
        f.workspace().setActiveProject(project);
        if (keep)
            ImportedOriginalStore(f.importsFolder())
                .save(bytes, QStringLiteral("Essay.docx"), QUrl::fromLocalFile(path), project->id());
    }
    // The order of these members matters. They are initialised as declared, so path has to be
    // written before bytes can read the file.
    QString path;
    // The file as it was at import, against which later reads show that the original was left
    // alone.
    QByteArray bytes;
    // Comes from the fixture and is not deleted here, so a piece must not be used after its
    // fixture is gone.
    Project *project;
};

} // namespace

// Holds no state of its own. Slots that export build their own fixture, so queued answers,
// recorded requests and reports do not carry over from one test to the next.
class TestWordExport : public QObject {
    Q_OBJECT

private slots:
    void suggestedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("docx") << QStringLiteral("Essay.docx") << QStringLiteral("Essay (Scrivet).docx");
        // The extension is matched whatever its case, and the new one is written in lower case.
        QTest::newRow("upper-case DOCX") << QStringLiteral("Essay.DOCX") << QStringLiteral("Essay (Scrivet).docx");
        // Only .docx is taken off. Any other ending counts as part of the name, so .doc stays in
        // the middle.
        QTest::newRow("doc stays") << QStringLiteral("Draft.doc") << QStringLiteral("Draft.doc (Scrivet).docx");
        // A slash would otherwise read as a folder. Each of the two characters becomes one hyphen
        // and the space after the colon stays: "a/b: c" turns into "a-b- c".
        QTest::newRow("slash and colon") << QStringLiteral("a/b: c") << QStringLiteral("a-b- c (Scrivet).docx");
    }

    void suggestedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, suggested);
        QCOMPARE(WorkspaceWordExport::suggestedWordFileName(name), suggested);
    }

    void aLongNameIsCutToFit()
    {
        const QString suggested = WorkspaceWordExport::suggestedWordFileName(QString(400, QLatin1Char('x')));
        QVERIFY(suggested.endsWith(QStringLiteral(" (Scrivet).docx")));
        // The limit is counted in UTF-8 bytes, as many file systems count a name. The ending "
        // (Scrivet).docx" takes 15 bytes, so 240 of the 400 letters remain: 240 + 15 = 255.
        QCOMPARE(suggested.toUtf8().size(), 255);
    }

    void blankTextOpensNoPanel()
    {
        WordFlowFixture f;
        Project *project = f.project(QStringLiteral("Rivers"));
        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        // Spaces and line breaks alone count as no text, and this is found out before either panel
        // is asked for.
        wordExport.exportToWord(*project, QStringLiteral("  \n\n "), WordExportReport::Origin::composition);
        QCOMPARE(wordExport.wordExportReport()->failure, QStringLiteral("There's no text to export yet."));
        QVERIFY(f.chooser().saveRequests.isEmpty());
        QVERIFY(f.chooser().openRequests.isEmpty());
    }

    void aFreshPieceIsWrittenToANewFile()
    {
        WordFlowFixture f;
        // A title of spaces counts as no title, so the proposed name below falls back to
        // "Untitled".
        Project *project = f.project(QStringLiteral("  "));
        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        const QString target = f.filePath(QStringLiteral("Untitled (Scrivet).docx"));
        // Answers are queued before the export, which asks the chooser and finishes its work
        // before it returns. That is why the report can be read straight afterwards.
        f.chooser().answerSave(target);
        wordExport.exportToWord(*project, originalText, WordExportReport::Origin::composition);

        QVERIFY(f.chooser().openRequests.isEmpty());
        const FileChooser::SaveRequest &asked = f.chooser().saveRequests.constFirst();
        QCOMPARE(asked.proposedName, QStringLiteral("Untitled (Scrivet).docx"));
        QCOMPARE(asked.message, QStringLiteral("Save the piece as a Word file."));
        // With no original there is no folder to suggest, so the request leaves it unset.
        QVERIFY(!asked.folder);
        const WordExportReport report = *wordExport.wordExportReport();
        QVERIFY(!report.failure);
        QCOMPARE(report.filename, QStringLiteral("Untitled (Scrivet).docx"));
        // isFresh tells a document built from nothing from one written into a copy of an original.
        QVERIFY(report.summary->isFresh);
        // Reading the file back shows that the saved package opens and holds the text, which the
        // report alone would not.
        const ImportedDocument read = DocxReader::read(WordFlowFixture::readBytes(target), QStringLiteral("x"));
        QVERIFY(read.bodyMarkdown.contains(QStringLiteral("The sea waits.")));
    }

    // The temporary an export writes through is hidden and named after the
    // file: one left by a killed export is taken over by the next, and a
    // failed export leaves none.
    void anExportLeavesNoTemporaryBehind_data()
    {
        QTest::addColumn<bool>("leftOver");
        QTest::addColumn<bool>("fails");
        QTest::newRow("a plain export") << false << false;
        QTest::newRow("after a killed export") << true << false;
        // No row asks for a leftover together with a failure, so a failed export is tested from a
        // clean folder.
        QTest::newRow("a failed export") << false << true;
    }

    void anExportLeavesNoTemporaryBehind()
    {
        QFETCH(bool, leftOver);
        QFETCH(bool, fails);
        WordFlowFixture f;
        Project *project = f.project(QStringLiteral("Essay"));
        const QString folder = f.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/Essay (Scrivet).docx");
        if (leftOver) {
            // The name has to be the one the exporter uses: a dot, the full file name, then
            // ".tmp". Under any other name the leftover would stay behind and break the listing
            // below. The file closes at the end of this block, before the export starts.
            QFile stale(folder + QStringLiteral("/.Essay (Scrivet).docx.tmp"));
            QVERIFY(stale.open(QIODevice::WriteOnly));
            // 1 << 20 is 1,048,576 bytes, far more than this short document needs. If the export
            // wrote over the start without cutting the rest, the old tail would follow the new
            // package, and a zip's directory is looked for at its end.
            stale.write(QByteArray(1 << 20, 'x'));
        }
        // A folder with something in it takes the target's own name, so the finished file cannot
        // be put in place.
        if (fails)
            QVERIFY(QDir().mkpath(target + QStringLiteral("/in the way")));
        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        f.chooser().answerSave(target);
        wordExport.exportToWord(*project, originalText, WordExportReport::Origin::composition);
        QCOMPARE(wordExport.wordExportReport()->failure.has_value(), fails);
        // Hidden entries have to be listed, or a dot-named temporary would go unnoticed. One name
        // is expected in all rows: the exported file, or in the failing row the folder that stands
        // in its way.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Essay (Scrivet).docx")});
        if (!fails)
            QVERIFY(DocxReader::read(WordFlowFixture::readBytes(target), QStringLiteral("x"))
                        .bodyMarkdown.contains(QStringLiteral("The sea waits.")));
    }

    void writesBackIntoACopyOfTheOriginal()
    {
        WordFlowFixture f;
        ImportedPiece piece(f);
        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        // Beside the original in the same folder, so only the name keeps the two files apart.
        const QString target = f.filePath(QStringLiteral("papers/Essay (Scrivet).docx"));
        f.chooser().answerSave(target);
        wordExport.exportToWord(*piece.project, revisedText, WordExportReport::Origin::composition);

        QVERIFY(f.chooser().openRequests.isEmpty());
        const FileChooser::SaveRequest &asked = f.chooser().saveRequests.constFirst();
        QCOMPARE(asked.proposedName, QStringLiteral("Essay (Scrivet).docx"));
        QCOMPARE(asked.message,
                 QStringLiteral("Your original stays as it is. Scrivet saves a copy with your changes."));
        // The panel is pointed at the folder the original came from.
        QCOMPARE(asked.folder, QFileInfo(piece.path).absolutePath());
        const WordExportReport report = *wordExport.wordExportReport();
        QVERIFY2(!report.failure, qPrintable(report.failure.value_or(QString())));
        // Shows that the kept original was used as the base: a fresh document would also hold the
        // text but lose the writer's formatting.
        QVERIFY(!report.summary->isFresh);
        QCOMPARE(report.summary->paragraphsRevised, 1);
        // The bytes on disk are compared with those read at import, so even a rewrite with the
        // same text would show.
        QCOMPARE(WordFlowFixture::readBytes(piece.path), piece.bytes);
        const ImportedDocument read = DocxReader::read(WordFlowFixture::readBytes(target), QStringLiteral("x"));
        QVERIFY(read.bodyMarkdown.contains(QStringLiteral("downhill, always.")));
    }

    // A piece imported before literal escapes kept its draft unescaped, a
    // line break as a space; exported untouched, the copy's text is the
    // original's, byte for byte.
    void aDraftStoredByAnEarlierImportExportsUnchanged()
    {
        WordFlowFixture f;
        // In the source text a backslash makes the next character literal, so the file itself
        // reads 5*3*2 and C:\new, with a real line break after "Roses".
        const QString path = f.writeDocx(QStringLiteral("papers/Poem.docx"),
                                         QStringLiteral("Multiply 5\\*3\\*2 now.\n\nRoses\nare red\n\nPath C:\\\\new"));
        Project *project = f.project(QStringLiteral("Poem"));
        project->importedSourceFilename.set(QStringLiteral("Poem.docx"));
        f.workspace().setActiveProject(project);
        ImportedOriginalStore(f.importsFolder())
            .save(WordFlowFixture::readBytes(path), QStringLiteral("Poem.docx"), QUrl::fromLocalFile(path),
                  project->id());
        Draft *draft = f.draft(project, std::nullopt, 1, 0);
        // Differs from the text above in three ways: the stars have no backslash, the line break
        // is a space, and the path has one backslash instead of two. None of these may count as an
        // edit by the writer.
        draft->body.set(QStringLiteral("Multiply 5*3*2 now.\n\nRoses are red\n\nPath C:\\new"));

        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        const QString target = f.filePath(QStringLiteral("papers/Poem (Scrivet).docx"));
        f.chooser().answerSave(target);
        wordExport.exportToWord(*project, draft->body(), WordExportReport::Origin::composition);
        const WordExportReport report = *wordExport.wordExportReport();
        QVERIFY2(!report.failure, qPrintable(report.failure.value_or(QString())));
        // All three paragraphs are matched to the original's in spite of those differences, so
        // none is rewritten.
        QCOMPARE(report.summary->paragraphsKept, 3);
        QCOMPARE(report.summary->paragraphsRevised, 0);
        // Only the document part is compared, not the whole package, so the test makes no claim
        // about how the rest of the zip is written.
        const auto documentPart = [](const QString &file) {
            return ZipArchive(WordFlowFixture::readBytes(file)).entryDataNamed(QStringLiteral("word/document.xml"));
        };
        QCOMPARE(documentPart(target), documentPart(path));
    }

    void aMovedOriginalStillExportsFromItsKeptBytes()
    {
        WordFlowFixture f;
        ImportedPiece piece(f);
        // With the file gone, the bytes in the store are the only base left for the copy.
        QVERIFY(QFile::remove(piece.path));
        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        f.chooser().answerSave(f.filePath(QStringLiteral("papers/Essay (Scrivet).docx")));
        wordExport.exportToWord(*piece.project, revisedText, WordExportReport::Origin::composition);
        QVERIFY(f.chooser().openRequests.isEmpty());
        // The folder still comes from where the original used to be, although the file is no
        // longer there.
        QCOMPARE(f.chooser().saveRequests.constFirst().folder, QFileInfo(piece.path).absolutePath());
        QVERIFY(!wordExport.wordExportReport()->failure);
    }

    void cancellingTheLocatePanelChangesNothing()
    {
        WordFlowFixture f;
        ImportedPiece piece(f, false);
        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        QSignalSpy changed(&wordExport, &WorkspaceWordExport::wordExportReportChanged);
        // No value stands for a panel the writer closed without choosing.
        f.chooser().answerOpen(std::nullopt);
        wordExport.exportToWord(*piece.project, revisedText, WordExportReport::Origin::composition);
        const FileChooser::OpenRequest &asked = f.chooser().openRequests.constFirst();
        QCOMPARE(asked.prompt, QStringLiteral("Use This File"));
        QCOMPARE(asked.message,
                 QStringLiteral("To keep your formatting, Scrivet writes your changes into a copy of the "
                                "original. Where is \u201CEssay.docx\u201D?"));
        QVERIFY(f.chooser().saveRequests.isEmpty());
        // Cancelling is not a failure: no report is made, so whoever watches the signal has
        // nothing to show.
        QCOMPARE(changed.size(), 0);
        // Nothing was stored either, so the next export would ask for the original again.
        QVERIFY(!ImportedOriginalStore(f.importsFolder()).load(piece.project->id(), QStringLiteral("Essay.docx")));
    }

    void aLocatedOriginalIsKeptForNextTime()
    {
        WordFlowFixture f;
        ImportedPiece piece(f, false);
        // The same bytes under another name and in another folder: a located file need not be
        // called what the piece remembers.
        const QString moved = f.writeBytes(QStringLiteral("elsewhere/Renamed.docx"), piece.bytes);
        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        f.chooser().answerOpen(moved);
        f.chooser().answerSave(f.filePath(QStringLiteral("one.docx")));
        wordExport.exportToWord(*piece.project, revisedText, WordExportReport::Origin::composition);
        QVERIFY(!wordExport.wordExportReport()->failure);
        // The suggested folder follows the file the writer located, not the place recorded at
        // import.
        QCOMPARE(f.chooser().saveRequests.constFirst().folder, QFileInfo(moved).absolutePath());

        // No second open answer is queued, because this export has to find the original in the
        // store.
        f.chooser().answerSave(f.filePath(QStringLiteral("two.docx")));
        wordExport.exportToWord(*piece.project, revisedText, WordExportReport::Origin::composition);
        // Requests add up over both exports, so a total of one shows that the second did not ask.
        QCOMPARE(f.chooser().openRequests.size(), 1);
        QCOMPARE(wordExport.wordExportReport()->filename, QStringLiteral("two.docx"));
        // Saving over the located file is refused as well.
        f.chooser().answerSave(moved);
        // The located file now counts as the original, so it is protected in the same way as the
        // one first imported.
        wordExport.exportToWord(*piece.project, revisedText, WordExportReport::Origin::composition);
        QCOMPARE(wordExport.wordExportReport()->failure, refusal);
        QCOMPARE(WordFlowFixture::readBytes(moved), piece.bytes);
    }

    void failuresBeforeTheSavePanel_data()
    {
        QTest::addColumn<QByteArray>("located");
        QTest::addColumn<QString>("failure");
        // The expected sentence ends in a space because a reason follows it, and so the body
        // compares only the beginning.
        QTest::newRow("not a Word file") << QByteArrayLiteral("plain words")
                                         << QStringLiteral("Scrivet couldn't read the original Word file. ");
        // Empty bytes mark the row whose file is taken away before the export, and the failure
        // names the file without its folder.
        QTest::newRow("unreadable") << QByteArray() << QStringLiteral("Couldn't read Locked.docx.");
    }

    void failuresBeforeTheSavePanel()
    {
        QFETCH(QByteArray, located);
        QFETCH(QString, failure);
        WordFlowFixture f;
        ImportedPiece piece(f, false);
        const QString path = f.writeBytes(QStringLiteral("Locked.docx"), located);
        if (located.isEmpty())
            QFile::remove(path); // read fails: nothing there to read
        f.chooser().answerOpen(path);
        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        wordExport.exportToWord(*piece.project, revisedText, WordExportReport::Origin::composition);
        QVERIFY(wordExport.wordExportReport()->failure);
        QVERIFY2(wordExport.wordExportReport()->failure->startsWith(failure),
                 qPrintable(*wordExport.wordExportReport()->failure));
        // The original is read before the writer is asked where to save, so a bad one ends the
        // export without a wasted choice.
        QVERIFY(f.chooser().saveRequests.isEmpty());
    }

    // Saving over the original is refused however its path is spelled.
    void refusesTheOriginalItself_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("same path") << QStringLiteral("same");
        QTest::newRow("through a dot-dot") << QStringLiteral("dotdot");
        QTest::newRow("through a linked folder") << QStringLiteral("folder link");
        QTest::newRow("through a file link") << QStringLiteral("file link");
        QTest::newRow("a hard link") << QStringLiteral("hard link");
    }

    void refusesTheOriginalItself()
    {
        QFETCH(QString, how);
        WordFlowFixture f;
        ImportedPiece piece(f);
        QString target = piece.path;
        if (how == QStringLiteral("dotdot")) {
            // The subfolder has to exist, or the system could not follow the path into it and back
            // out again.
            QDir().mkpath(f.filePath(QStringLiteral("papers/sub")));
            target = f.filePath(QStringLiteral("papers/sub/../Essay.docx"));
        } else if (how == QStringLiteral("folder link")) {
            // The first argument is what exists and the second is the link to create. The linked
            // folder gives the same file a path with no shared folder name.
            QVERIFY(QFile::link(f.filePath(QStringLiteral("papers")), f.filePath(QStringLiteral("linked"))));
            target = f.filePath(QStringLiteral("linked/Essay.docx"));
        } else if (how == QStringLiteral("file link")) {
            QVERIFY(QFile::link(piece.path, f.filePath(QStringLiteral("Essay-link.docx"))));
            target = f.filePath(QStringLiteral("Essay-link.docx"));
        } else if (how == QStringLiteral("hard link")) {
            // A hard link has a name and path of its own and nothing to resolve, so comparing
            // cleaned-up paths would miss it. The check has to see that both names lead to one
            // file on disk.
            target = f.filePath(QStringLiteral("Hard.docx"));
            // Qt has no call for hard links, so the POSIX one is used, and it needs the names in
            // the file system's own encoding.
            QVERIFY(::link(QFile::encodeName(piece.path).constData(), QFile::encodeName(target).constData()) == 0);
        }
        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        f.chooser().answerSave(target);
        wordExport.exportToWord(*piece.project, revisedText, WordExportReport::Origin::composition);
        QCOMPARE(wordExport.wordExportReport()->failure, refusal);
        // A refusal that came after the write had begun would show up here.
        QCOMPARE(WordFlowFixture::readBytes(piece.path), piece.bytes);
    }

    void aMissingTargetBesideTheOriginalIsAllowed()
    {
        WordFlowFixture f;
        ImportedPiece piece(f);
        // The names differ only in the case of one letter. Where the file system tells the two
        // apart, the target does not exist yet and is a different file.
        QVERIFY(!WorkspaceWordExport::isSameFile(f.filePath(QStringLiteral("papers/essay.docx")),
                                                 QUrl::fromLocalFile(piece.path)));
        // The "./" adds nothing to the path, so this is still the original.
        QVERIFY(WorkspaceWordExport::isSameFile(f.filePath(QStringLiteral("papers/./Essay.docx")),
                                                QUrl::fromLocalFile(piece.path)));
        // With no known original there is nothing to protect, so no target can match.
        QVERIFY(!WorkspaceWordExport::isSameFile(piece.path, std::nullopt));
        // A deleted original is still recognised by its place.
        QVERIFY(QFile::remove(piece.path));
        // With no file left to identify, the paths have to be compared instead. Otherwise a save
        // could take the original's place unnoticed.
        QVERIFY(WorkspaceWordExport::isSameFile(piece.path, QUrl::fromLocalFile(piece.path)));
    }

    void refusesTheImportedOriginalsFolder()
    {
        WordFlowFixture f;
        ImportedPiece piece(f);
        // The store's folder for a piece is its id in upper case without braces. The test spells
        // that out, so a change to the store's naming has to be followed here.
        const QString kept =
            QDir(f.importsFolder()).filePath(piece.project->id().toString(QUuid::WithoutBraces).toUpper());
        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        // The name differs from the kept file's, so the refusal has to come from the folder and
        // not from a clash of names.
        f.chooser().answerSave(QDir(kept).filePath(QStringLiteral("Essay (Scrivet).docx")));
        wordExport.exportToWord(*piece.project, revisedText, WordExportReport::Origin::composition);
        QCOMPARE(
            wordExport.wordExportReport()->failure,
            QStringLiteral("That folder holds Scrivet's copies of your Word originals. Choose another place to save."));
        // Refused before writing: the folder gains no file.
        QVERIFY(!QFile::exists(QDir(kept).filePath(QStringLiteral("Essay (Scrivet).docx"))));
    }

    void aFailedWriteSaysWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("failure");
        // The folder in the path is not there and the export does not create it. The sentence
        // names the file alone, and the reason after the colon is left open.
        QTest::newRow("a missing folder") << QStringLiteral("gone/x.docx") << QStringLiteral("Couldn't save x.docx: ");
        // 260 letters and 5 for the ending make 265 bytes, over the 255 that many file systems
        // allow for a name.
        const QString longName = QString(260, QLatin1Char('n')) + QStringLiteral(".docx");
        QTest::newRow("a name over the limit")
            << longName
            << QStringLiteral("Couldn't save %1: The file name is too long. Choose a shorter name.").arg(longName);
    }

    void aFailedWriteSaysWhy()
    {
        QFETCH(QString, name);
        QFETCH(QString, failure);
        WordFlowFixture f;
        ImportedPiece piece(f);
        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        f.chooser().answerSave(f.filePath(name));
        wordExport.exportToWord(*piece.project, revisedText, WordExportReport::Origin::composition);
        const std::optional<QString> &said = wordExport.wordExportReport()->failure;
        QVERIFY(said);
        QVERIFY2(said->startsWith(failure), qPrintable(*said));
        // An expected text ending in a full stop is the whole sentence. One that breaks off after
        // the colon must be followed by a reason, so "Couldn't save x.docx: " alone would fail.
        QVERIFY(said->size() > failure.size() || failure.endsWith(QLatin1Char('.')));
        // The kept original is still there for the next try.
        QVERIFY(ImportedOriginalStore(f.importsFolder()).load(piece.project->id(), QStringLiteral("Essay.docx")));
    }

    void finalMomentOfAnotherPieceIsRefused()
    {
        WordFlowFixture f;
        ImportedPiece piece(f);
        Project *other = f.project(QStringLiteral("Other"));
        // Another piece is active while the moment still names the first, as when the writer has
        // moved on since marking it final.
        f.workspace().setActiveProject(other);
        FinalMoment moment;
        moment.projectID = piece.project->id();
        moment.text = revisedText;
        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        wordExport.exportFinalMomentToWord(moment);
        // A refusal carries the origin too, so it can be shown at the final sheet and not in the
        // composition room.
        QCOMPARE(wordExport.wordExportReport()->origin, WordExportReport::Origin::final);
        QCOMPARE(wordExport.wordExportReport()->failure,
                 QStringLiteral("This piece isn't open any more, so it can't be exported from here."));
        QVERIFY(f.chooser().saveRequests.isEmpty());

        // The very same moment works once its piece is active again, so the refusal depended on
        // the active project and left nothing behind.
        f.workspace().setActiveProject(piece.project);
        f.chooser().answerSave(f.filePath(QStringLiteral("final.docx")));
        wordExport.exportFinalMomentToWord(moment);
        QCOMPARE(wordExport.wordExportReport()->origin, WordExportReport::Origin::final);
        QCOMPARE(wordExport.wordExportReport()->filename, QStringLiteral("final.docx"));
    }

    void twoReportsInARowDiffer()
    {
        WordFlowFixture f;
        Project *project = f.project(QStringLiteral("Rivers"));
        WorkspaceWordExport wordExport(f.workspace(), f.chooser());
        QSignalSpy changed(&wordExport, &WorkspaceWordExport::wordExportReportChanged);
        // Both exports fail with the same sentence. The second still has to signal, or the writer
        // who tries again would see no response.
        wordExport.exportToWord(*project, QString(), WordExportReport::Origin::composition);
        wordExport.exportToWord(*project, QString(), WordExportReport::Origin::composition);
        QCOMPARE(changed.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestWordExport)
#include "tst_word_export.moc"
