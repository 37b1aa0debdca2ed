/*
 * Drives the room's Word file handling from a document to what ends up in the editor, the store
 * and the version list. The tests, bar the last, call open() to seed the piece and show the room.
 * They then place a file with placeWordFileInCurrentPiece, or go through prepareWordUpdate and
 * applyWordUpdate, and compare the paragraphs, source file name, writing type and drafts. Real
 * .docx samples come through DocxReader from a folder named by an environment variable, and
 * documentOf builds the other documents in memory. versions() gives the drafts in the order the
 * checks rely on.
 */
#include "CompositionFixture.h"
#include "ScriptedFileChooser.h"
#include "app/ImportedOriginalStore.h"
#include "core/Text.h"
#include "model/project/Draft.h"
#include "model/project/MintTrigger.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "word/reader/DocxReader.h"

#include <QFile>
#include <QTemporaryDir>

using namespace scrivet;
using namespace scrivet::test;

namespace {

QString fixturePath(const QString &name)
{
    // With the variable unset this yields "/samples/" plus the name, so the file fails to open in
    // the caller and the test reports it there.
    return qEnvironmentVariable("SCRIVET_TEST_FIXTURES") + QStringLiteral("/samples/") + name;
}

ImportedDocument readFixture(const QString &name)
{
    QFile file(fixturePath(name));
    // QVERIFY expands to a bare return, which a function that returns a value can't hold, so it
    // sits in a void lambda. A failure marks the test as failed but leaves just the lambda; the
    // lines below it still run, here with no bytes to read.
    [&] { QVERIFY(file.open(QIODevice::ReadOnly)); }();
    return DocxReader::read(file.readAll(), name);
}

// Builds a document without a .docx behind it. The heading entries are alike, because the tests
// vary how many there are and not what they say.
ImportedDocument documentOf(const QString &body, int headings = 0)
{
    ImportedDocument document;
    document.bodyMarkdown = body;
    for (int i = 0; i < headings; ++i)
        document.summary.headings.append({QStringLiteral("Heading"), 1, true});
    return document;
}

QString wordFileWords(int count)
{
    // Trimming drops the space after the last word, so a count of 3 gives "word word word". The
    // limits checked by provisionalClassification need the exact count.
    return QStringLiteral("word ").repeated(count).trimmed();
}

// Collects the drafts of one prompt, lowest version first, so front() and at(0) are the earliest
// kept text whatever order the piece lists them in.
QList<Draft *> versions(Project *piece, const Prompt *prompt)
{
    QList<Draft *> found;
    for (Draft *d : piece->drafts()) {
        if (d->promptID() == std::optional(prompt->id()))
            found.append(d);
    }
    std::sort(found.begin(), found.end(), [](const Draft *a, const Draft *b) { return a->version() < b->version(); });
    return found;
}

} // namespace

// Qt Test runs these slots on one instance, and a slot with a _data twin runs once per row. The
// temporary folder and the chooser therefore outlive a single row, while the fixtures are locals
// and start fresh.
class TestCompositionWord : public QObject {
    Q_OBJECT

    QTemporaryDir originals;
    ScriptedFileChooser chooser;

    // Seeds the piece, points the workspace at the temporary originals folder and then shows the
    // room. The order matters: paragraphs, folder and writing type must be in place before
    // appear() runs, since the room acts on what it finds then. An empty list leaves the editor
    // blank, which is the case for filling.
    CompositionViewModel &open(CompositionFixture &f, const QStringList &paragraphs = {})
    {
        for (qsizetype i = 0; i < paragraphs.size(); ++i)
            f.paragraph(paragraphs.at(i), i, f.first);
        [&] { QVERIFY(f.context().save()); }();
        f.workspace().setImportedOriginalsDirectory(originals.path());
        CompositionViewModel::Services services;
        // The services hold a pointer to the chooser. It is a member and not a local, so it is
        // still there when a test calls the model after open() has returned.
        services.fileChooser = &chooser;
        // A first draft would be generated for an empty essay; the student
        // type keeps the room quiet until the file is placed.
        f.piece->writingTypeRaw.set(QStringLiteral("studentApplication"));
        return f.appear(services);
    }

private slots:
    // Whether the piece already has text decides the offer: a blank one is filled in place, while
    // existing text turns the file into a new piece and so isn't overwritten.
    void openOffersFillOrNewPiece_data()
    {
        QTest::addColumn<QStringList>("paragraphs");
        QTest::addColumn<bool>("fills");
        QTest::newRow("blank editor") << QStringList{} << true;
        QTest::newRow("text in the editor") << QStringList{QStringLiteral("Mine.")} << false;
    }

    void openOffersFillOrNewPiece()
    {
        QFETCH(QStringList, paragraphs);
        QFETCH(bool, fills);
        CompositionFixture f;
        CompositionViewModel &model = open(f, paragraphs);
        // The answer has to be scripted before chooseWordFile asks for it, as no dialog is there
        // to wait on.
        chooser.answerOpen(fixturePath(QStringLiteral("sample-libreoffice.docx")));
        model.chooseWordFile(false);
        // Checked first because the lines below dereference the optional.
        QVERIFY(model.pendingWordImport());
        QCOMPARE(model.pendingWordImport()->filename, QStringLiteral("sample-libreoffice.docx"));
        QCOMPARE(model.pendingWordImport()->mode,
                 fills ? PendingWordImport::Mode::fillCurrent() : PendingWordImport::Mode::newPiece());
        // The chooser is shared between the rows, so last() picks the request made by this one.
        QCOMPARE(chooser.openRequests.last().prompt, QStringLiteral("Open"));
    }

    // A blank piece filled from each writer's file: the text, the file name,
    // the first version and the kept original.
    void fill_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("LibreOffice") << QStringLiteral("features-libreoffice.docx");
        QTest::newRow("pandoc") << QStringLiteral("features-pandoc.docx");
    }

    void fill()
    {
        QFETCH(QString, fixture);
        CompositionFixture f;
        CompositionViewModel &model = open(f);
        // The sample is read twice: once parsed, to know the expected text, and once as raw bytes,
        // which go along as the original to be kept.
        const ImportedDocument document = readFixture(fixture);
        QFile file(fixturePath(fixture));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const WordOriginal original{file.readAll(), std::nullopt};
        QVERIFY(model.placeWordFileInCurrentPiece(document, fixture, original));
        QCOMPARE(model.editorBuffer(), document.bodyMarkdown.trimmed());
        // The stored paragraphs must equal the editor text split by the app's own splitter, so
        // editor and store agree on where paragraphs begin and end.
        QCOMPARE(f.stored(f.first), text::splitIntoParagraphs(model.editorBuffer()));
        QCOMPARE(f.piece->importedSourceFilename(), std::optional(fixture));
        QCOMPARE(versions(f.piece, f.first).size(), 1);
        QCOMPARE(versions(f.piece, f.first).front()->kind(), QStringLiteral("pastedDraft"));
        // A separate store on the same folder finds the original by piece id and file name, which
        // shows it reached the disk and not just the model.
        QVERIFY(ImportedOriginalStore(originals.path()).load(f.piece->id(), fixture));
        QCOMPARE(model.phase(), CompositionViewModel::Phase::ready());
        QVERIFY(model.canUpdateFromWord());
    }

    // The stored text has two spaces in "One  line." and the file has one, with CRLF line ends.
    // The two still count as matching, so nothing is left pending and no version is made, yet the
    // file name is recorded.
    void updateMatchingText()
    {
        CompositionFixture f;
        CompositionViewModel &model = open(f, {QStringLiteral("One  line."), QStringLiteral("Two.")});
        model.prepareWordUpdate(documentOf(QStringLiteral("One line.\r\n\r\nTwo.")), QStringLiteral("a.docx"), {});
        QVERIFY(!model.pendingWordImport());
        QCOMPARE(f.workspace().draftVersionToastMessage(),
                 QStringLiteral("a.docx matches the current text. Nothing to update."));
        QCOMPARE(f.piece->importedSourceFilename(), std::optional(QStringLiteral("a.docx")));
        QVERIFY(versions(f.piece, f.first).isEmpty());
    }

    // Text never kept as a version becomes v1 first; the file is v2.
    void updateKeepsTheCurrentText()
    {
        CompositionFixture f;
        CompositionViewModel &model = open(f, {QStringLiteral("Old one."), QStringLiteral("Old two.")});
        const ImportedDocument document = documentOf(QStringLiteral("New one.\n\nOld two.\n\nNew three."));
        // Preparing compares the file with the current text and leaves a pending update with its
        // change summary. The versions and the new text are checked after applyWordUpdate, which
        // takes the document again.
        model.prepareWordUpdate(document, QStringLiteral("b.docx"), {});
        QVERIFY(model.pendingWordImport());
        QCOMPARE(model.pendingWordImport()->mode, PendingWordImport::Mode::update(1));
        QVERIFY(model.pendingWordImport()->changeSummary);
        model.applyWordUpdate(document, QStringLiteral("b.docx"), {});
        const QList<Draft *> kept = versions(f.piece, f.first);
        // The count is checked before at(0) and at(1) so that a missing version fails the test
        // instead of reading past the end of the list.
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.at(0)->body(), QStringLiteral("Old one.\n\nOld two."));
        QCOMPARE(kept.at(1)->body(), QStringLiteral("New one.\n\nOld two.\n\nNew three."));
        QCOMPARE(model.editorBuffer(), kept.at(1)->body());
        QCOMPARE(f.stored(f.first), text::splitIntoParagraphs(kept.at(1)->body()));
        QCOMPARE(f.piece->importedSourceFilename(), std::optional(QStringLiteral("b.docx")));
    }

    // A file of more than 1,000 paragraphs is refused by the commit: the
    // piece's paragraphs, file name and type stay as they were, and the
    // refused text in the editor is kept as a version, as any refused
    // text of that length is.
    void overAThousandParagraphs()
    {
        // 1001 copies of "P." with a blank line between them make 1,001 paragraphs, one over the
        // limit.
        const QString hugeText = QStringList(1001, QStringLiteral("P.")).join(QStringLiteral("\n\n"));
        const ImportedDocument huge = documentOf(hugeText);
        {
            CompositionFixture f;
            CompositionViewModel &model = open(f);
            // The last argument asks for an academic paper, as in academicChoiceAfterPlacement.
            // The refusal must come before that choice takes effect, so the type is still
            // studentApplication below.
            QVERIFY(!model.placeWordFileInCurrentPiece(huge, QStringLiteral("huge.docx"), std::nullopt, true));
            QVERIFY(model.commitError());
            QVERIFY(!f.piece->importedSourceFilename());
            QCOMPARE(f.piece->writingTypeRaw(), QStringLiteral("studentApplication"));
            QCOMPARE(versions(f.piece, f.first).size(), 1);
            QCOMPARE(versions(f.piece, f.first).front()->body(), hugeText);
            QVERIFY(f.stored(f.first).isEmpty());
        }
        {
            CompositionFixture f;
            CompositionViewModel &model = open(f, {QStringLiteral("Mine.")});
            // The update's outcome is read from commitError. Unlike an accepted update, the
            // refused one leaves a single version, the file's text: "Mine." stays as the stored
            // paragraph and isn't kept as a version of its own.
            model.applyWordUpdate(huge, QStringLiteral("huge.docx"), {});
            QVERIFY(model.commitError());
            QCOMPARE(versions(f.piece, f.first).size(), 1);
            QCOMPARE(versions(f.piece, f.first).front()->body(), hugeText);
            QVERIFY(!f.piece->importedSourceFilename());
            QCOMPARE(f.stored(f.first), QStringList{QStringLiteral("Mine.")});
        }
    }

    // A save that fails while a file fills the piece or updates it is owed,
    // not refused: the file name and the versions are recorded with the
    // text, and all of it reaches the store once it can be written.
    void aFailedSaveStillPlacesTheFile_data()
    {
        // A fill makes one version, the file's text. An update makes two, because the old text is
        // kept as a version first.
        QTest::addColumn<QStringList>("paragraphs");
        QTest::addColumn<qsizetype>("versionCount");
        QTest::newRow("fill") << QStringList{} << qsizetype(1);
        QTest::newRow("update") << QStringList{QStringLiteral("Old one.")} << qsizetype(2);
    }
    void aFailedSaveStillPlacesTheFile()
    {
        QFETCH(QStringList, paragraphs);
        QFETCH(qsizetype, versionCount);
        CompositionFixture f;
        CompositionViewModel &model = open(f, paragraphs);
        // The ids are copied out, here and before the reopening, because the objects they come
        // from belong to the context that is about to be replaced.
        const QUuid pieceID = f.piece->id();
        const QString text = QStringLiteral("From the file.\n\nIts second paragraph.");
        PlainConnection other(f.workspaceFixture.path());
        // BEGIN IMMEDIATE takes SQLite's write lock from a second connection, so the model's save
        // fails while reading still works.
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        if (paragraphs.isEmpty())
            QVERIFY(model.placeWordFileInCurrentPiece(documentOf(text), QStringLiteral("c.docx"), std::nullopt));
        else
            model.applyWordUpdate(documentOf(text), QStringLiteral("c.docx"), {});
        QCOMPARE(
            model.commitError(),
            QStringLiteral("Your last edit couldn't be saved yet. It's kept here and saved with your next change."));
        // This separates the two kinds of failure: a refused text would stand as a refusal, while
        // a save that is owed shows its message and is tried again.
        QVERIFY(!model.hasStandingRefusal());
        QCOMPARE(f.piece->importedSourceFilename(), std::optional(QStringLiteral("c.docx")));
        QCOMPARE(versions(f.piece, f.first).size(), versionCount);

        // Rolling back frees the lock without changing any data. The call that ends the
        // application then writes what is owed, which clears the error.
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        f.workspace().applicationWillTerminate();
        QCOMPARE(model.commitError(), std::nullopt);
        // The model goes before the store is reopened, since it works on the old context. The
        // reference `model` must not be used from here on.
        f.model.reset();
        const QUuid promptID = f.first->id();
        f.workspaceFixture.reopen();
        Project *piece = f.context().object<Project>(pieceID);
        QVERIFY(piece);
        QCOMPARE(piece->importedSourceFilename(), std::optional(QStringLiteral("c.docx")));
        QCOMPARE(piece->compositionText(promptID), std::optional(text));
        QCOMPARE(piece->latestDraft(promptID)->body(), text);
        // Counts the drafts in the whole store, so a version written twice by the retried save
        // would show up here.
        QCOMPARE(f.context().fetch<Draft>().size(), versionCount);
    }

    // With the last argument true the type becomes academicPaper, and the length class stays unset
    // because the provisional classification isn't applied.
    void academicChoiceAfterPlacement()
    {
        CompositionFixture f;
        CompositionViewModel &model = open(f);
        QVERIFY(model.placeWordFileInCurrentPiece(documentOf(QStringLiteral("Thesis.")), QStringLiteral("p.docx"),
                                                  std::nullopt, true));
        QCOMPARE(f.piece->writingTypeRaw(), QStringLiteral("academicPaper"));
        QVERIFY(!f.piece->lengthClassRaw());
    }

    // The rows sit on both sides of the limits: 300 words are short, 301 and 1,500 medium, 1,501
    // long. The type changes between the second and third rows, where the headings go from 1 to 2.
    void provisionalClassification_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("headings");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("type");
        QTest::newRow("300 words") << 300 << 0 << "short"
                                   << "personalEssay";
        QTest::newRow("301 words") << 301 << 1 << "medium"
                                   << "personalEssay";
        QTest::newRow("1500 words") << 1500 << 2 << "medium"
                                    << "analyticalReport";
        QTest::newRow("1501 words") << 1501 << 3 << "long"
                                    << "analyticalReport";
    }

    void provisionalClassification()
    {
        QFETCH(int, count);
        QFETCH(int, headings);
        QFETCH(QString, length);
        QFETCH(QString, type);
        CompositionFixture f;
        CompositionViewModel &model = open(f);
        QVERIFY(model.placeWordFileInCurrentPiece(documentOf(wordFileWords(count), headings), QStringLiteral("w.docx"),
                                                  std::nullopt));
        QCOMPARE(f.piece->lengthClassRaw(), std::optional(length));
        // open() had set studentApplication, and the classification replaces it. Compare
        // chosenTypeStays, where shortStory is left alone.
        QCOMPARE(f.piece->writingTypeRaw(), type);
        QCOMPARE(f.piece->modeRaw(), std::optional(QStringLiteral("analytical")));
    }

    void chosenTypeStays()
    {
        CompositionFixture f;
        CompositionViewModel &model = open(f);
        // Set after open(), which writes its own type, and before the file is placed. Three
        // headings gave analyticalReport in the table above; here the type stands and no length
        // class is set.
        f.piece->writingTypeRaw.set(QStringLiteral("shortStory"));
        QVERIFY(model.placeWordFileInCurrentPiece(documentOf(wordFileWords(10), 3), QStringLiteral("s.docx"),
                                                  std::nullopt));
        QCOMPARE(f.piece->writingTypeRaw(), QStringLiteral("shortStory"));
        QVERIFY(!f.piece->lengthClassRaw());
    }

    // The desk's Word file reaches the room through the workspace's queued
    // opening and fills the new piece when the room appears.
    void wordFileOpeningEndToEnd()
    {
        CompositionFixture f;
        // This repeats the setup of open() by hand, because open() shows the room and the opening
        // has to be queued before that.
        f.workspace().setImportedOriginalsDirectory(originals.path());
        f.piece->writingTypeRaw.set(QStringLiteral("studentApplication"));
        const ImportedDocument document = readFixture(QStringLiteral("sample-pandoc.docx"));
        f.workspace().requestCompositionOpening(
            CompositionOpening{CompositionOpening::WordFile{{document, QStringLiteral("sample-pandoc.docx"), {}}}});
        CompositionViewModel &model = f.appear();
        QCOMPARE(model.editorBuffer(), document.bodyMarkdown.trimmed());
        QCOMPARE(f.piece->importedSourceFilename(), std::optional(QStringLiteral("sample-pandoc.docx")));
        QCOMPARE(model.phase(), CompositionViewModel::Phase::ready());
        // The queued opening is used up, so it isn't left for a later appearance to place again.
        QVERIFY(!f.workspace().pendingCompositionOpening());
    }
};

// Runs with a core application and no display. The .moc include below is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCompositionWord)
#include "tst_composition_word.moc"
