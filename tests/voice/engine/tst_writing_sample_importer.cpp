/*
 * Checks that writing samples of many formats become plain text or a specific import error, and
 * that cleaning then strips what isn't the writer's own prose. Most tests are tables: a slot
 * ending in _data fills the rows, and the slot of the same name runs once per row. File rows pass
 * through the whole importer by way of a real path, while the RTF and cleaning rows call the
 * reader and the cleaner directly, so a failure there points at one step. Text and errors are
 * folded into one string, which lets a single expected column cover both.
 */
#include "voice/engine/RtfTextReader.h"
#include "voice/engine/WritingSampleImporter.h"
#include "word/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace scrivet;
using ImportError = WritingSampleImporter::ImportError;
using ImportKind = ImportError::Kind;

namespace {

// The fixture directory comes from the environment. With the variable unset the path begins at
// /samples, and the real-document rows fail instead of being skipped.
QString fixture(const QString &name)
{
    return qEnvironmentVariable("SCRIVET_TEST_FIXTURES") + QStringLiteral("/samples/") + name;
}

// The text, or the error's sentence prefixed with "error: ".
QString outcome(const QString &path)
{
    try {
        return WritingSampleImporter::importFile(path);
    } catch (const ImportError &error) {
        return QStringLiteral("error: ") + error.description();
    }
}

// Expected errors go through the same description() as actual ones, so the file rows check the
// kind and the filename but not the wording. The sentences() test pins the wording.
QString sentence(ImportKind kind, const QString &filename)
{
    return QStringLiteral("error: ") + ImportError{kind, filename}.description();
}

// The file closes when this returns, so the bytes are on disk before the importer opens the path.
// A failed write aborts the whole run, since a comparison against a partial file would mean
// nothing.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Puts the byte-order mark first, then each UTF-16 code unit in the chosen order: U+5199 becomes
// 99 51 in little-endian. A character outside the basic plane is already two units in a QString
// and needs no extra care.
QByteArray utf16Bytes(const QString &text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low);
        bytes.append(bigEndian ? low : high);
    }
    return bytes;
}

// Builds an archive with a single part. The part name has to suit the extension given to the file:
// word/document.xml for .docx rows, content.xml for .odt.
QByteArray package(const QString &partName, const QByteArray &xml)
{
    return ZipArchive::write({{partName, xml, true, std::nullopt}});
}

// %1 marks where the picture sat, and each row fills it with whatever space its format leaves
// there.
const QString morningNotes = QStringLiteral("Morning Notes\n"
                                            "The caf\u00e9 opened late \u2014 \u201cas usual,\u201d said Zo\u00eb.\n"
                                            "%1Rain again \U0001F327 on the na\u00efve roses.");

} // namespace

class TestWritingSampleImporter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Documents written by real word processors and converters.
    void realDocuments_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        // The picture before "Rain" leaves the space that followed it.
        QTest::newRow("docx by pandoc") << "sample-pandoc.docx" << morningNotes.arg("");
        QTest::newRow("docx by LibreOffice") << "sample-libreoffice.docx" << morningNotes.arg(" ");
        QTest::newRow("odt by LibreOffice") << "sample-libreoffice.odt" << morningNotes.arg(" ");
        QTest::newRow("rtf by LibreOffice, with a picture") << "sample-libreoffice.rtf" << morningNotes.arg(" ");
        QTest::newRow("html") << "sample.html" << morningNotes.arg(" ");
        QTest::newRow("binary Word 97 by LibreOffice") << "sample-libreoffice.doc" << morningNotes.arg(" ");
    }

    void realDocuments()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QCOMPARE(outcome(fixture(file)), expected);
    }

    void files_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected"); // the text, or "error: …"

        // The length is passed because the literal contains NUL bytes; without it the array would
        // end at the first one. Twenty bytes repeated 8 times give 160.
        const QByteArray binary = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x02", 20).repeated(8);
        // CRLF and a lone CR both become a single newline, and white space at either end is
        // trimmed.
        QTest::newRow("UTF-8") << "notes.txt" << QByteArray("  caf\xc3\xa9\r\nline\rend \n") << "caf\u00e9\nline\nend";
        QTest::newRow("no extension") << "NOTES" << QByteArray("plain words") << "plain words";
        QTest::newRow("empty") << "empty.txt" << QByteArray() << sentence(ImportKind::noTextFound, "empty.txt");
        QTest::newRow("only white space")
            << "blank.md" << QByteArray(" \n\r\n\t ") << sentence(ImportKind::noTextFound, "blank.md");
        // Z is stored as 5A 00, so a zero byte alone must not get a file refused as binary.
        QTest::newRow("UTF-16 little-endian")
            << "le.txt" << utf16Bytes(QStringLiteral("Zo\u00eb \u2014 \u5199"), false) << "Zo\u00eb \u2014 \u5199";
        QTest::newRow("UTF-16 big-endian") << "be.txt" << utf16Bytes(QStringLiteral("Zo\u00eb"), true) << "Zo\u00eb";
        // E9 followed by a space is not valid UTF-8, which forces a single-byte encoding. 93 and
        // 94 are curly quotes in Windows-1252 but control characters in Latin-1, so they show
        // which one was used.
        QTest::newRow("Windows-1252") << "old.txt" << QByteArray("caf\xe9 \x93quoted\x94")
                                      << "caf\u00e9 \u201cquoted\u201d";
        // Byte 81 has no meaning in Windows-1252 and is a control character in Latin-1, so it
        // disappears from the result. It is one character in 151 here; the controls.dat row, with
        // 6 in 17, is refused.
        QTest::newRow("ISO Latin-1 when Windows-1252 has no such byte")
            << "older.txt" << (QByteArray("caf\xe9 ").repeated(30) + "\x81")
            << QString("caf\u00e9 ").repeated(30).trimmed();
        QTest::newRow("readable text under another extension")
            << "data.json" << QByteArray("{\"a\": 1}") << "{\"a\": 1}";
        QTest::newRow("byte-order marks removed")
            << "bom.txt" << QByteArray("\xEF\xBB\xBFHello\xEF\xBB\xBF world") << "Hello world";
        // The literal is split because b, c and d are hex digits and would otherwise be read as
        // part of the escape before them.
        QTest::newRow("format characters removed, no-break spaces made plain") << "format.txt"
                                                                               << QByteArray("a\xE2\x80\x8B"
                                                                                             "b\xC2\xAD"
                                                                                             "c\xC2\xA0"
                                                                                             "d")
                                                                               << "abc d";
        // The same bytes give different errors by extension: a text extension promises text, so
        // the file is unreadable, while .png is simply an unsupported format.
        QTest::newRow("binary under a text extension")
            << "binary.txt" << binary << sentence(ImportKind::unreadable, "binary.txt");
        QTest::newRow("binary under another extension")
            << "picture.png" << binary << sentence(ImportKind::unsupportedFormat, "picture.png");
        QTest::newRow("control characters without NUL")
            << "controls.dat" << QByteArray("\x01\x02\x03\x04\x05\x06 some words")
            << sentence(ImportKind::unsupportedFormat, "controls.dat");
        // The content decides, not the extension: .doc is read as RTF here, and as binary Word in
        // the real documents.
        QTest::newRow("RTF under a Word extension")
            << "letter.doc" << QByteArray("{\\rtf1\\ansi Dear\\~friend,\\par Caf\\'e9.}") << "Dear friend,\nCaf\u00e9.";
        QTest::newRow("RTF with a picture")
            << "pic.rtf"
            << QByteArray("{\\rtf1\\ansi Before {\\*\\shppict{\\pict\\pngblip 89504e47}}"
                          "{\\pict\\pngblip 0000}after\\par}")
            << "Before after";
        QTest::newRow("damaged package") << "broken.docx" << QByteArray("PK\x03\x04 not really a zip")
                                         << sentence(ImportKind::unreadable, "broken.docx");
        // If expanded, b would be ten times a, or 100 letters, and the paragraph would hold 200.
        // The expected result is a refusal, not that text.
        QTest::newRow("docx with a document type and entities")
            << "entities.docx"
            << package("word/document.xml",
                       "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                       "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><w:document><w:body><w:p><w:r><w:t>&b;&b;</w:t>"
                       "</w:r></w:p></w:body></w:document>")
            << sentence(ImportKind::unreadable, "entities.docx");
        // One entry name that climbs out of the archive is enough to refuse all of it, even though
        // word/document.xml is present.
        QTest::newRow("docx with an escaping entry name")
            << "slip.docx"
            << ZipArchive::write({{"word/document.xml", "<w:document/>", true, std::nullopt},
                                  {"../../evil.sh", "echo", false, std::nullopt}})
            << sentence(ImportKind::unreadable, "slip.docx");
        // w:tab means two things: inside w:tabs it defines a tab stop and adds no text, inside a
        // run it is a tab character. Deleted text and field instructions are left out as well.
        QTest::newRow("docx parts that hold no body text")
            << "parts.docx"
            << package("word/document.xml",
                       "<w:document xmlns:w=\"w\"><w:body><w:p><w:pPr><w:tabs><w:tab w:pos=\"1\"/></w:tabs></w:pPr>"
                       "<w:r><w:t>One</w:t><w:tab/><w:t xml:space=\"preserve\">two </w:t></w:r>"
                       "<w:del><w:r><w:delText>gone</w:delText></w:r></w:del>"
                       "<w:r><w:instrText>PAGE</w:instrText></w:r><w:r><w:t>three</w:t><w:br/><w:t>four</w:t></w:r>"
                       "</w:p><w:sectPr/></w:body></w:document>")
            << "One\ttwo three\nfour";
        // Literal white space collapses, so the leading spaces vanish and the break between a and
        // b becomes one space. text:s is explicit and adds its full count of two. The note's
        // number and body are both skipped.
        QTest::newRow("odt spaces, tabs and notes")
            << "notes.odt"
            << package("content.xml",
                       "<office:document-content><office:body><office:text><text:h>Title</text:h>"
                       "<text:p>  a \n  b<text:s text:c=\"2\"/>c<text:tab/>d<text:note><text:note-citation>1"
                       "</text:note-citation><text:note-body><text:p>note</text:p></text:note-body></text:note>"
                       "<text:line-break/>e</text:p></office:text></office:body></office:document-content>")
            << "Title\na b  c\td\ne";
    }

    void files()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QCOMPARE(outcome(write(dir, name, bytes)), expected);
    }

    void sizeLimit()
    {
        QTemporaryDir dir;
        // One-byte letters make the byte count equal the character count, so the size check below
        // also shows that nothing was cut. The limit itself is accepted; one byte more is refused.
        const QByteArray largest(WritingSampleImporter::sizeLimit, 'a');
        QCOMPARE(WritingSampleImporter::importFile(write(dir, "largest.txt", largest)).size(),
                 WritingSampleImporter::sizeLimit);
        const QByteArray tooLarge = largest + "a";
        QCOMPARE(outcome(write(dir, "huge.png", tooLarge)), sentence(ImportKind::tooLarge, "huge.png"));
        QCOMPARE(outcome(dir.filePath("missing.txt")), sentence(ImportKind::unreadable, "missing.txt"));
    }

    void rtf_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        // The reader does not trim, so the newline from the last \par stays, unlike in the
        // importer's results.
        QTest::newRow("header destinations skipped")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}{\\colortbl;\\red0;}{\\stylesheet{Normal;}}"
                          "{\\info{\\title T}}{\\*\\generator Writer}\\pard Body\\par}")
            << "Body\n";
        // Line breaks in the RTF source are not text; only \line and \par produce newlines. The
        // one space after a control word ends the word and is dropped.
        QTest::newRow("breaks and tabs") << QByteArray("{\\rtf1 a\\line b\\tab c\\par\r\nd}") << "a\nb\tc\nd";
        QTest::newRow("escaped symbols") << QByteArray("{\\rtf1 \\{x\\} \\\\ y\\_z}") << "{x} \\ y\u2011z";
        QTest::newRow("unicode with the default fallback") << QByteArray("{\\rtf1 \\u8212?x}") << "\u2014x";
        QTest::newRow("unicode with a two-byte fallback")
            << QByteArray("{\\rtf1\\uc2 \\u8220\\'93\\'94x}") << "\u201cx";
        // The parameter is a signed 16-bit number: -4064 + 65536 = 61472, which is F020.
        QTest::newRow("negative unicode") << QByteArray("{\\rtf1 \\u-4064?}") << "\uF020";
        QTest::newRow("surrogate pair") << QByteArray("{\\rtf1 \\uc0 \\u55356\\u57127 rain}")
                                        << QStringLiteral("\U0001F327rain");
        // The inner group skips three characters, abc. Closing it restores the default of one, so
        // only the question mark is skipped and d survives.
        QTest::newRow("fallback count is per group")
            << QByteArray("{\\rtf1 {\\uc3 \\u233 abc}\\u233 ?d}") << "\u00e9\u00e9d";
        QTest::newRow("fallback ends at a group boundary") << QByteArray("{\\rtf1\\uc4 \\u233 a}") << "\u00e9";
        // The four raw bytes are }{\} and must be skipped by count. Read as markup, they would
        // upset the group nesting and lose the b.
        QTest::newRow("binary data skipped") << QByteArray("{\\rtf1 a{\\*\\blipuid x}\\bin4 }{\\}b}") << "ab";
        QTest::newRow("typographic words")
            << QByteArray("{\\rtf1 \\lquote a\\rquote  \\ldblquote b\\rdblquote\\endash}")
            << "\u2018a\u2019 \u201cb\u201d\u2013";
        QTest::newRow("field keeps its result")
            << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}") << "link";
        // The same bytes would read as accented Latin letters in Windows-1252, so the declared
        // code page has to be honoured.
        QTest::newRow("other code page") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}")
                                         << "\u041f\u0440\u0438";
    }

    void rtf()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        // Comparing optionals keeps a refusal, nullopt, distinct from a document with empty text.
        QCOMPARE(RtfTextReader::read(rtf), std::optional(text));
    }

    void rtfRefusals()
    {
        QCOMPARE(RtfTextReader::read("plain text"), std::nullopt);
        // A hundred thousand groups are opened and none closed. The reader must give up with
        // nullopt, however deep the nesting.
        QCOMPARE(RtfTextReader::read("{\\rtf1 " + QByteArray(100000, '{')), std::nullopt);
    }

    void cleaning_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        // A block counts as front matter only if its lines look like keys, list items or indented
        // continuations. The rows below show that one prose line, a missing closing fence or an
        // empty block keeps it all.
        QTest::newRow("front matter removed") << "---\ntitle: Notes\ndate:\n- draft\n---\nBody text."
                                              << "Body text.";
        QTest::newRow("front matter after blank lines") << "\n\n---\ntitle: x\n  more of it\n---\nBody."
                                                        << "Body.";
        QTest::newRow("front matter with prose is kept") << "---\ntitle: Notes\nThis is prose\n---\nBody."
                                                         << "---\ntitle: Notes\nThis is prose\n---\nBody.";
        QTest::newRow("unclosed front matter is kept") << "---\ntitle: x\nBody."
                                                       << "---\ntitle: x\nBody.";
        QTest::newRow("adjacent fences are kept") << "---\n---\nBody."
                                                  << "---\n---\nBody.";
        // A heading is one to six # signs followed by a space, so seven signs, or a # joined to a
        // word, stay.
        QTest::newRow("headings dropped, hashtags kept") << "# Title\n###### Six\n####### Seven\n#hashtag stays"
                                                         << "####### Seven\n#hashtag stays";
        QTest::newRow("quotes, tables and note definitions dropped")
            << "Kept line\n> quoted\n  | a | b |\n[^1]: A note.\nAlso kept"
            << "Kept line\nAlso kept";
        QTest::newRow("note marker removed with its space") << "A word [^1] and another[^note]."
                                                            << "A word and another.";
        QTest::newRow("emphasis and links stay") << "*Some* **bold** [link](http://x)"
                                                 << "*Some* **bold** [link](http://x)";
        QTest::newRow("twelve quoted words kept")
            << "She said \u201cone two three four five six seven eight nine ten eleven twelve\u201d today."
            << "She said \u201cone two three four five six seven eight nine ten eleven twelve\u201d today.";
        // Twelve quoted words are the most that stay. Removing thirteen leaves spaces before the
        // full stop, and those go too, giving "She said."
        QTest::newRow("thirteen quoted words removed")
            << "She said \u201cone two three four five six seven eight nine ten eleven twelve thirteen\u201d ."
            << "She said.";
        QTest::newRow("straight quotes too") << "He wrote \"a b c d e f g h i j k l m\" , then left."
                                             << "He wrote, then left.";
        QTest::newRow("paragraphs separated once") << "One.\n\n\n\nTwo.\r\n\r\nThree."
                                                   << "One.\n\nTwo.\n\nThree.";
        // A paragraph that loses all its lines must not leave a blank line at the start.
        QTest::newRow("paragraph of headings dropped") << "# A\n## B\n\nProse."
                                                       << "Prose.";
        QTest::newRow("runs of spaces and tabs") << "a  \t b ,c"
                                                 << "a b,c";
        // Cleaning may leave nothing; the result is then an empty string, not an error.
        QTest::newRow("all front matter") << "---\nk: v\n---\n"
                                          << "";
    }

    void cleaning()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(WritingSampleImporter::cleanText(text), cleaned);
    }

    void sentences()
    {
        // The parentheses around the braces are needed: QCOMPARE is a macro, and braces alone
        // don't stop the preprocessor from splitting its arguments at the comma.
        QCOMPARE(ImportError({ImportKind::unsupportedFormat, "a.png"}).description(),
                 QStringLiteral("Couldn't read a.png. Upload a TXT, Markdown, RTF, or Word (.docx) file."));
        QCOMPARE(ImportError({ImportKind::unreadable, "a.doc"}).description(),
                 QStringLiteral("Couldn't read a.doc. The file may be damaged or in an unexpected encoding."));
        QCOMPARE(ImportError({ImportKind::noTextFound, "a.txt"}).description(),
                 QStringLiteral("There's no text in a.txt that I could read."));
        QCOMPARE(ImportError({ImportKind::tooLarge, "a.txt"}).description(),
                 QStringLiteral("a.txt is too large to read. A page or two of prose is plenty."));
    }

    void panelTypes()
    {
        const QStringList types = WritingSampleImporter::allowedContentTypes();
        // The first two types are fixed in order, and the list may hold at most four. mid() on a
        // shorter list returns what there is, so the comparison fails without reading past the
        // end.
        QCOMPARE(types.mid(0, 2), QStringList({"text/plain", "application/rtf"}));
        QVERIFY(types.size() <= 4);
    }
};

// The class is defined in a .cpp, so its moc output must be included here, after the definition,
// for the slots to be found.
QTEST_MAIN(TestWritingSampleImporter)
#include "tst_writing_sample_importer.moc"
