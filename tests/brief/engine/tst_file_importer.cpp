/*
 * Runs the brief importer over text, Word and PDF files and checks the text, title, role and
 * failure that come back. Text cases write small files into a temporary folder and import them by
 * path. Word cases use either a fake reading that returns a prepared document or the default
 * reader, and the flattening to plain text is also tested directly. PDF cases use fixture files.
 * The tests share the folder, so a name written twice replaces the earlier file.
 */
#include "brief/engine/BriefFileImporter.h"

#include "BriefTestSupport.h"
#include "word/writer/DocxWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace scrivet;

using Imported = BriefFileImporter::Imported;
using ImportError = BriefFileImporter::ImportError;
using Document = BriefWordDocument;
using Block = BriefWordDocument::Block;
using Marker = BriefWordDocument::ListMarker;

namespace {

// Gives back a fixed document and keeps the bytes it was handed.
class FakeWordReading final : public WordBriefReading {
public:
    explicit FakeWordReading(Document document) : m_document(std::move(document)) { }
    Document read(const QByteArray &bytes, const QString &filename) const override
    {
        received = bytes;
        if (bytes.isEmpty())
            throw WordReadError::reader(filename,
                                        filename + QStringLiteral(" isn't a Word document Scrivet can read."));
        return m_document;
    }
    // Mutable because read() is const; it is set before the empty check, so it holds the bytes
    // even when the read then throws.
    mutable QByteArray received;

private:
    Document m_document;
};

Block paragraph(const QString &markdown, std::optional<Marker> list = std::nullopt)
{
    return {Block::Kind::paragraph, 0, markdown, list};
}

Block headingBlock(qint64 level, const QString &markdown)
{
    return {Block::Kind::heading, level, markdown, std::nullopt};
}

// Takes the ordinal first, while the marker stores the level first: decimal(2) becomes {0,
// decimal, 2}, the second item of an outermost list.
Marker decimal(qint64 ordinal, qint64 level = 0)
{
    return {level, Marker::Format::decimal, ordinal};
}

// Holds a value only when the import threw an E. A success and an exception of another type both
// give nullopt, so a comparison with the expected error fails in either case.
template <typename E>
std::optional<E> importFailure(const QString &path, const BriefFileImporter::Readers &readers = {})
{
    try {
        BriefFileImporter::importFile(path, readers);
    } catch (const E &error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

class TestFileImporter : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

    // WriteOnly truncates, so data rows can reuse one name, and the QFile closes on return, which
    // flushes the bytes before the importer opens the path. A failed or short write ends the whole
    // run, since later checks would judge the wrong contents.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("could not write %s", qPrintable(path));
        return path;
    }

private slots:
    void suggestedRoles_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<bool>("isPDF");
        QTest::addColumn<BriefRole>("role");
        QTest::newRow("Essay Rubric.pdf") << "Essay Rubric.pdf" << true << BriefRole::rubric;
        QTest::newRow("Reading guide.pdf") << "Reading guide.pdf" << true << BriefRole::reference;
        QTest::newRow("Course guidelines.txt") << "Course guidelines.txt" << false << BriefRole::reference;
        // "guidance" must not be taken for "guide": this name is a rubric, while the guide and
        // guidelines rows above are references.
        QTest::newRow("Marking guidance.docx") << "Marking guidance.docx" << false << BriefRole::rubric;
        QTest::newRow("assignment-rubric.md") << "assignment-rubric.md" << false << BriefRole::rubric;
        QTest::newRow("prompt.txt") << "prompt.txt" << false << BriefRole::prompt;
        // The last two rows share a stem without a telling word, so the type decides: the PDF
        // falls back to reference and the text file to rubric.
        QTest::newRow("notes.pdf") << "notes.pdf" << true << BriefRole::reference;
        QTest::newRow("notes.txt") << "notes.txt" << false << BriefRole::rubric;
    }

    void suggestedRoles()
    {
        QFETCH(QString, filename);
        QFETCH(bool, isPDF);
        QTEST(BriefFileImporter::suggestedRole(filename, isPDF), "role");
    }

    void textFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The row also covers trimming: the two leading spaces and the line ends after "still two"
        // are gone from the expected text.
        QTest::newRow("Windows line ends, a lone carriage return stays")
            << QByteArray("  Line one\r\nLine two\rstill two\r\n\r\n") << "Line one\nLine two\rstill two";
        QTest::newRow("UTF-8") << QByteArray("Caf\xc3\xa9 \xe2\x80\x94 ok") << "Caf\u00e9 \u2014 ok";
        // 0xE9 followed by a space is no valid UTF-8 sequence, so the bytes are read one by one as
        // Latin-1, where 0xE9 is é.
        QTest::newRow("not UTF-8 is Latin-1") << QByteArray("Caf\xe9 cr\xe8me") << "Caf\u00e9 cr\u00e8me";
        QTest::newRow("a UTF-8 mark is dropped") << QByteArray("\xef\xbb\xbf# Brief") << "# Brief";
        // The length is given because the zero bytes would end a plain C string: 2 bytes of mark
        // and 7 characters of 2 bytes make 16. The literal is split after the mark since B is a
        // hex digit and would be absorbed into the escape before it.
        QTest::newRow("UTF-16 little-endian") << QByteArray("\xff\xfe"
                                                            "B\0r\0i\0e\0f\0 \0\xe9\0",
                                                            16)
                                              << "Brief \u00e9";
        QTest::newRow("UTF-16 big-endian") << QByteArray("\xfe\xff\0H\0i", 6) << "Hi";
        // This mark begins with the same FF FE as little-endian UTF-16, so the two have to be told
        // apart by the zeros that follow. Taken as UTF-16, these bytes would give a NUL, an A and
        // another NUL instead of one A.
        QTest::newRow("UTF-32 little-endian") << QByteArray("\xff\xfe\0\0"
                                                            "A\0\0\0",
                                                            8)
                                              << "A";
    }

    void textFiles()
    {
        QFETCH(QByteArray, bytes);
        const Imported imported = BriefFileImporter::importFile(write(QStringLiteral("Essay prompt.md"), bytes), {});
        QTEST(imported.text, "text");
        QCOMPARE(imported.title, QStringLiteral("Essay prompt"));
        QCOMPARE(imported.sourceFilename, QStringLiteral("Essay prompt.md"));
        QCOMPARE(imported.suggestedRole, BriefRole::prompt);
        QCOMPARE(imported.suggestedSelection, std::nullopt);
        QVERIFY(imported.glossaryPages.empty());
    }

    void textFailures()
    {
        auto failure = importFailure<ImportError>(write(QStringLiteral("blank.txt"), " \n\t\r\n "));
        QCOMPARE(failure, ImportError(ImportError::Kind::empty, QStringLiteral("blank.txt")));
        // A mark that promises UTF-16 over bytes that are not.
        failure = importFailure<ImportError>(write(QStringLiteral("odd.txt"),
                                                   QByteArray("\xff\xfe"
                                                              "A",
                                                              3)));
        QCOMPARE(failure, ImportError(ImportError::Kind::unreadable, QStringLiteral("odd.txt")));
        // Nothing was written under this name. Its extension passes as text, so the failure is
        // unreadable and not unsupported.
        failure = importFailure<ImportError>(m_folder.filePath(QStringLiteral("missing.text")));
        QCOMPARE(failure, ImportError(ImportError::Kind::unreadable, QStringLiteral("missing.text")));
        // One byte over the limit is refused and exactly the limit is taken. An 'a' is one byte
        // and one character, so the text size below can be compared with the byte limit.
        failure = importFailure<ImportError>(
            write(QStringLiteral("huge.txt"), QByteArray(BriefFileImporter::textSizeLimit + 1, 'a')));
        QCOMPARE(failure, ImportError(ImportError::Kind::tooLarge, QStringLiteral("huge.txt")));
        QVERIFY(BriefFileImporter::importFile(
                    write(QStringLiteral("limit.txt"), QByteArray(BriefFileImporter::textSizeLimit, 'a')), {})
                    .text.size() == BriefFileImporter::textSizeLimit);
    }

    void unsupportedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow(".doc") << "Brief.doc";
        QTest::newRow(".rtf") << "Brief.rtf";
        QTest::newRow("no extension") << "Brief";
        QTest::newRow(".docx without a Word reading") << "Brief.docx";
    }

    void unsupportedFiles()
    {
        QFETCH(QString, name);
        BriefFileImporter::Readers readers;
        // Default readers already carry a Word reading, so it has to be cleared for the .docx row
        // to be refused.
        readers.word = nullptr;
        const auto failure = importFailure<ImportError>(write(name, "Text"), readers);
        QCOMPARE(failure, ImportError(ImportError::Kind::unsupported, name));
        // A failed QCOMPARE returns from the test function, so failure holds a value by the time
        // it is dereferenced here.
        QCOMPARE(failure->description(),
                 QStringLiteral("Scrivet can't read ") + name +
                     QStringLiteral(". Add a Word, PDF, text, or Markdown file, or paste the text."));
    }

    void sentences_data()
    {
        QTest::addColumn<ImportError::Kind>("kind");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("unreadable") << ImportError::Kind::unreadable << "Couldn't read notes.txt.";
        QTest::newRow("empty") << ImportError::Kind::empty << "notes.txt has no text in it.";
        QTest::newRow("tooLarge") << ImportError::Kind::tooLarge << "notes.txt is too large to import.";
    }

    void sentences()
    {
        QFETCH(ImportError::Kind, kind);
        QTEST(ImportError(kind, QStringLiteral("notes.txt")).description(), "sentence");
    }

    void wordSentences()
    {
        QCOMPARE(WordReadError::unreadable("R.docx").description(), QStringLiteral("Couldn't read R.docx."));
        QCOMPARE(WordReadError::tooLarge("R.docx").description(), QStringLiteral("R.docx is too large to import."));
    }

    void aWordFile()
    {
        BriefFileImporter::Readers readers;
        auto reading =
            std::make_shared<FakeWordReading>(Document{{}, {paragraph("The essay may not exceed 2,500 words.")}, {}});
        readers.word = reading;
        const Imported imported = BriefFileImporter::importFile(briefFixture("essay-rubric.docx"), readers);
        // A .docx is a ZIP archive and begins with PK, which shows that the reading gets the
        // file's raw bytes.
        QVERIFY(reading->received.startsWith("PK"));
        QCOMPARE(imported,
                 (Imported{"essay-rubric",
                           "The essay may not exceed 2,500 words.",
                           "essay-rubric.docx",
                           BriefRole::rubric,
                           std::nullopt,
                           {}}));

        // The reader's own failure comes through with its sentence.
        const auto failure = importFailure<WordReadError>(write(QStringLiteral("empty.docx"), {}), readers);
        QCOMPARE(failure->description(), QStringLiteral("empty.docx isn't a Word document Scrivet can read."));

        // The paragraph isn't blank as Markdown, but dropping the emphasis marks leaves nothing
        // except spaces. The empty check therefore has to look at the flattened text, not at the
        // document's blocks.
        readers.word = std::make_shared<FakeWordReading>(Document{{}, {paragraph("  **  ")}, {}});
        QCOMPARE(importFailure<ImportError>(briefFixture("essay-rubric.docx"), readers),
                 ImportError(ImportError::Kind::empty, QStringLiteral("essay-rubric.docx")));
    }

    // The default reading is the application's Word reader; its refusals
    // come through with the reader's own sentence.
    void aWordFileThroughTheWordReader()
    {
        const Imported imported = BriefFileImporter::importFile(briefFixture("essay-rubric.docx"), {});
        QCOMPARE(imported.title, QStringLiteral("essay-rubric"));
        QCOMPARE(imported.suggestedRole, BriefRole::rubric);
        QVERIFY(!imported.text.trimmed().isEmpty());

        const auto failure = importFailure<WordReadError>(write(QStringLiteral("plain.docx"), "Not a package"));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), WordReadError::Kind::reader);
        QCOMPARE(failure->description(),
                 QStringLiteral("Couldn't open plain.docx. This file isn't a Word document (it isn't a ZIP archive)."));
    }

    // A Word brief reads as the document does: the reader's escapes are
    // undone, emphasis marks dropped, and a table keeps its cells.
    void aWordBriefShowsTheDocumentsCharacters()
    {
        // C++ halves the backslashes first, so the four in the path are two in the Markdown: an
        // escaped backslash that comes out as one. [^1] has a note and is a reference, while the
        // escaped [^2] must stay as typed characters.
        const QString markdown =
            QStringLiteral("Essay of 2,000 words\\*\n\nSave to C:\\\\Courses\\\\Essay\n\nMarks: 5 \\* 4 = 20[^1]\n\n"
                           "\\#1 rule: cite \\[^2] *exactly*\n\n| a\\*b | c\\|d |\n| --- | --- |\n| e | f |\n\n"
                           "[^1]: Out of **20**\\*.");
        const QString path =
            write(QStringLiteral("Brief.docx"), DocxWriter::write(DocxWriter::blankPackage(), markdown).data);
        // The first cell loses the escape before its asterisk, but the second keeps the one before
        // its bar, since a bare bar would split the cell in two.
        QCOMPARE(BriefFileImporter::importFile(path, {}).text,
                 QStringLiteral("Essay of 2,000 words*\n\nSave to C:\\Courses\\Essay\n\nMarks: 5 * 4 = 20[1]\n\n"
                                "#1 rule: cite [^2] exactly\n\n| a*b | c\\|d |\n| --- | --- |\n| e | f |\n\n"
                                "Note 1: Out of 20*."));
    }

    void flatteningWord()
    {
        const Document document{{"Course 101", "Spring term"},
                                {headingBlock(0, "## Overview"),
                                 paragraph("Cite sources[^3] in **Chicago** style, *exactly* as shown; 2 \\* 3 stays."),
                                 paragraph("   "),
                                 paragraph("First", decimal(1)),
                                 paragraph("Second", decimal(2)),
                                 paragraph("Nested", Marker{1, Marker::Format::lowerLetter, 28}),
                                 paragraph("After the list."),
                                 headingBlock(8, "Deep"),
                                 paragraph("- Bullet", Marker{0, Marker::Format::bullet, 1}),
                                 {Block::Kind::table, 0, "| a | b |", Marker{0, Marker::Format::upperLetter, 3}}},
                                {{3, "A **note**."}, {4, "Another."}}};
        // Heading levels are held to 1 to 6, so 0 gives one # and 8 gives six. Ordinal 28 wraps
        // past z to b (28 - 26 = 2), and level 1 indents by two spaces. Neighbouring list items
        // are joined by single line ends, the blank paragraph vanishes, the table ignores its
        // marker, and note 4 is listed although nothing refers to it.
        QCOMPARE(BriefFileImporter::briefText(document),
                 QStringLiteral("Course 101\n\nSpring term\n\n# Overview\n\n"
                                "Cite sources[3] in Chicago style, exactly as shown; 2 * 3 stays.\n\n"
                                "1. First\n2. Second\n  b. Nested\n\nAfter the list.\n\n###### Deep\n\n- - Bullet\n\n"
                                "| a | b |\n\nNote 3: A note.\n\nNote 4: Another."));
        // Marks without text leave nothing behind, not even a stray #. An import whose text comes
        // out like this fails as empty.
        QCOMPARE(BriefFileImporter::briefText(Document{{}, {paragraph("** **"), headingBlock(1, "## ")}, {}}),
                 QString());
    }

    void aPdfFile()
    {
        const Imported imported = BriefFileImporter::importFile(briefFixture("texlive-manual.pdf"), {});
        QCOMPARE(imported.title, QStringLiteral("texlive-manual"));
        QCOMPARE(imported.suggestedRole, BriefRole::reference);
        QCOMPARE(imported.suggestedSelection, QStringLiteral("5-12"));
        // Form feeds stand between pages, so 14 of them mean 15 pages, and the numbers in the
        // suggested selection can be found by counting them.
        QCOMPARE(imported.text.count(u'\f'), 14);
    }

    void aPdfInTheBackground()
    {
        // The extension is read in any letter case.
        QFile::copy(briefFixture("texlive-manual.pdf"), m_folder.filePath(QStringLiteral("PRIMER.PDF")));
        QFuture<Imported> imported =
            BriefFileImporter::importInBackground(m_folder.filePath(QStringLiteral("PRIMER.PDF")), {});
        // The import runs in the background, so the future is awaited before result() is read; a
        // failed wait stops the test here.
        QVERIFY(awaitFuture(imported));
        QCOMPARE(imported.result().sourceFilename, QStringLiteral("PRIMER.PDF"));
        QCOMPARE(imported.result().suggestedRole, BriefRole::reference);

        // A PDF failure keeps the PDF importer's own error type on its way through the future; the
        // text failure below arrives as this importer's type.
        const auto locked = failureOf<PDFReferenceImporter::ImportError>(
            BriefFileImporter::importInBackground(briefFixture("locked.pdf"), {}));
        QCOMPARE(locked,
                 PDFReferenceImporter::ImportError(PDFReferenceImporter::ImportError::Kind::locked, "locked.pdf"));
        const auto text = failureOf<ImportError>(BriefFileImporter::importInBackground(write("blank.md", " "), {}));
        QCOMPARE(text, ImportError(ImportError::Kind::empty, "blank.md"));
    }

    void contentTypes()
    {
        QCOMPARE(BriefFileImporter::wordDocumentType(),
                 QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"));
        QCOMPARE(BriefFileImporter::markdownType(), QStringLiteral("text/markdown"));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestFileImporter)
#include "tst_file_importer.moc"
