/*
 * Tests the import of .docx files from raw bytes to draft text, blocks, notes and summary. Many
 * inputs are packages put together in memory by the helpers in wordtest, and a few are fixtures
 * from LibreOffice and Pandoc. read() hands the bytes to DocxReader under a fixed file name, and
 * failure() turns a thrown ReadError into a value that the error tests can compare. The bodies
 * table compares draft text exactly, so its rows also describe the conversion rules. The tests
 * after it check what the text can't show, such as list markers and counts.
 */
#include "WordPackages.h"
#include "word/markdown/DocxMarkdown.h"
#include "word/reader/DocxReader.h"
#include "word/reader/DocxReader_p.h"

#include <QBuffer>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace scrivet;
using namespace wordtest;
using ReadError = DocxReader::ReadError;

namespace {

// Appears in the error sentences below and gives the suggested title at the end, so a change here
// breaks those comparisons.
const QString name = QStringLiteral("Essay.docx");

ImportedDocument read(const QByteArray &bytes)
{
    return DocxReader::read(bytes, name);
}

// Gives the error that a read throws, or nullopt when the read succeeds. An exception of another
// type passes through.
std::optional<ReadError> failure(const QByteArray &bytes)
{
    try {
        read(bytes);
    } catch (const ReadError &error) {
        return error;
    }
    return std::nullopt;
}

void writeLe16(QByteArray &b, qsizetype at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void writeLe32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// The container Word writes for a password-protected document: a compound
// file of 512-byte sectors (sector 0 the allocation table, sector 1 the
// directory) whose directory names the given streams.
QByteArray compoundDocument(const QStringList &streams)
{
    // Header, allocation table and directory, 512 bytes each. The directory has room for four
    // entries, so at most three streams fit beside the root.
    QByteArray file(512 * 3, '\0');
    const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    file.replace(0, 8, QByteArray(signature, 8));
    writeLe16(file, 0x18, 0x3E);
    writeLe16(file, 0x1A, 3);
    writeLe16(file, 0x1C, 0xFFFE);
    writeLe16(file, 0x1E, 9);
    writeLe16(file, 0x20, 6);
    writeLe32(file, 0x2C, 1); // one allocation-table sector
    writeLe32(file, 0x30, 1); // directory in sector 1
    writeLe32(file, 0x38, 4096);
    writeLe32(file, 0x3C, 0xFFFFFFFE); // no mini table
    writeLe32(file, 0x44, 0xFFFFFFFE); // no further table sectors
    writeLe32(file, 0x4C, 0); // the table is sector 0
    for (int i = 1; i < 109; ++i)
        writeLe32(file, 0x4C + i * 4, 0xFFFFFFFF);
    const qsizetype fat = 512;
    // The table's own sector is marked as such, and the directory's chain ends after its one
    // sector. The other 126 slots are free.
    writeLe32(file, fat, 0xFFFFFFFD);
    writeLe32(file, fat + 4, 0xFFFFFFFE);
    for (int i = 2; i < 128; ++i)
        writeLe32(file, fat + i * 4, 0xFFFFFFFF);
    QStringList names{QStringLiteral("Root Entry")};
    names += streams;
    for (int i = 0; i < names.size(); ++i) {
        const qsizetype entry = 1024 + i * 128;
        const QString &n = names[i];
        for (int c = 0; c < n.size(); ++c)
            writeLe16(file, entry + c * 2, n[c].unicode());
        writeLe16(file, entry + 0x40, quint16((n.size() + 1) * 2));
        // Type 5 is the root, which has to be the first entry, and type 2 is a stream.
        file[entry + 0x42] = char(i == 0 ? 5 : 2);
        // The size stays zero and the start says that there is no chain, so the streams are
        // present in name alone. Sibling and child links aren't set either: a stream can be
        // recognised by going through the entries, but not by following links from the root.
        writeLe32(file, entry + 0x74, 0xFFFFFFFE);
    }
    return file;
}

// A device that never ends and cannot tell its size.
class EndlessDevice final : public QIODevice {
public:
    // For a sequential device QIODevice::size() gives just the bytes available at the moment, so
    // the reader can't learn the length beforehand.
    bool isSequential() const override { return true; }
    // Counts what the device handed out. Bytes that were fetched and then thrown away are
    // included, which the size of the result wouldn't show.
    qint64 served = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        std::fill(data, data + maxSize, 'x');
        served += maxSize;
        return maxSize;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
};

} // namespace

class TestDocxReader : public QObject {
    Q_OBJECT

private slots:
    // Rows pair the bytes with the whole sentence, because the wording tells the causes apart: a
    // file that is no Word document, a part that can't be parsed, an archive that can't be opened,
    // and a file over the size limit.
    void readErrors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("no document part") << package({{QStringLiteral("xl/workbook.xml"), "<workbook/>"}})
                                          << QStringLiteral("Essay.docx isn't a Word document Scrivet can read.");
        QTest::newRow("document not XML")
            << package({{QStringLiteral("word/document.xml"), "not <xml"}})
            << QStringLiteral("Essay.docx appears to be damaged (word/document.xml couldn't be read).");
        // The document itself is sound here, yet a notes part that can't be parsed fails the whole
        // read. A broken style sheet is treated differently, as missingPartsReadAsEmpty shows.
        QTest::newRow("footnotes not XML")
            << package({{QStringLiteral("word/document.xml"), documentXML(p(QStringLiteral("Hi")))},
                        {QStringLiteral("word/footnotes.xml"), "<w:footnotes>"}})
            << QStringLiteral("Essay.docx appears to be damaged (word/footnotes.xml couldn't be read).");
        QTest::newRow("endnotes not XML")
            << package({{QStringLiteral("word/document.xml"), documentXML(p(QStringLiteral("Hi")))},
                        {QStringLiteral("word/endnotes.xml"), "</w:endnotes>"}})
            << QStringLiteral("Essay.docx appears to be damaged (word/endnotes.xml couldn't be read).");
        // Any document type declaration is refused, so no entity is
        // expanded (here, one that would grow a billionfold).
        QTest::newRow("document type declaration")
            << package(
                   {{QStringLiteral("word/document.xml"),
                     "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaa\">"
                     "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                     "<w:document xmlns:w=\"x\"><w:body><w:p><w:r><w:t>&c;</w:t></w:r></w:p></w:body></w:document>"}})
            << QStringLiteral("Essay.docx appears to be damaged (word/document.xml couldn't be read).");
        QTest::newRow("external entity")
            << package(
                   {{QStringLiteral("word/document.xml"),
                     "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                     "<w:document xmlns:w=\"x\"><w:body><w:p><w:r><w:t>&x;</w:t></w:r></w:p></w:body></w:document>"}})
            << QStringLiteral("Essay.docx appears to be damaged (word/document.xml couldn't be read).");
        QTest::newRow("password-protected")
            << compoundDocument({QStringLiteral("EncryptionInfo"), QStringLiteral("EncryptedPackage")})
            << QStringLiteral("Couldn't open Essay.docx. This document is password-protected. Remove the password in "
                              "Word and try again.");
        // Without an EncryptedPackage stream the container isn't reported as password-protected,
        // but as a kind of file that can't be read. The old Word document in the next row ends the
        // same way.
        QTest::newRow("compound file without a package")
            << compoundDocument({QStringLiteral("WordDocument")})
            << QStringLiteral("Essay.docx isn't a Word document Scrivet can read.");
        QTest::newRow("Word 97 document from LibreOffice")
            << fixture(QStringLiteral("sample-libreoffice.doc"))
            << QStringLiteral("Essay.docx isn't a Word document Scrivet can read.");
        QTest::newRow("Word 2003 XML from LibreOffice")
            << fixture(QStringLiteral("features-word2003.xml"))
            << QStringLiteral("Couldn't open Essay.docx. This file isn't a Word document (it isn't a ZIP archive).");
        QByteArray damaged = package({{QStringLiteral("word/document.xml"), documentXML(p(QStringLiteral("Hi")))}});
        // Finds the first record of the central directory and the first local header. The checksum
        // lies 16 bytes into the former and 14 bytes into the latter.
        const qsizetype central = damaged.indexOf("PK\x01\x02");
        const qsizetype local = damaged.indexOf("PK\x03\x04");
        // Both copies of the checksum change by the same mask, so the two headers still agree and
        // the fault can show only when the unpacked data is checked. XOR with a nonzero mask is
        // certain to change the byte.
        for (const qsizetype at : {central + 16, local + 14})
            damaged[at] = char(damaged[at] ^ 0x5A);
        QTest::newRow("document part fails its checksum while it is parsed")
            << damaged
            << QStringLiteral("Couldn't open Essay.docx. This document appears to be damaged (word/document.xml failed "
                              "its checksum).");
        // These bytes aren't a ZIP archive either, so the sentence shows that the size is checked
        // first. The next row is one byte shorter, gets past that check and fails as an archive,
        // which makes the limit inclusive.
        QTest::newRow("one byte too many")
            << QByteArray(DocxReader::maxFileSize + 1, 'P') << QStringLiteral("Essay.docx is too large to import.");
        QTest::newRow("exactly the limit is opened")
            << QByteArray(DocxReader::maxFileSize, 'P')
            << QStringLiteral("Couldn't open Essay.docx. This file isn't a Word document (it isn't a ZIP archive).");
    }

    void readErrors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sentence);
        const auto error = failure(bytes);
        QVERIFY(error);
        QCOMPARE(error->errorDescription(), sentence);
        QCOMPARE(error->filename, name);
    }

    void encryptedFileIsAnArchiveError()
    {
        // EncryptedPackage is enough by itself; the EncryptionInfo stream of the table row above
        // isn't needed.
        const auto error = failure(compoundDocument({QStringLiteral("EncryptedPackage")}));
        QVERIFY(error);
        QCOMPARE(error->kind, ReadError::Kind::archive);
        // The kind is compared first because QCOMPARE leaves the test on a mismatch, and the
        // zipError dereferenced here belongs to an archive error.
        QCOMPARE(error->zipError->kind(), ZipArchive::ZipError::Kind::encryptedEntry);
    }

    void callerErrors()
    {
        QCOMPARE(ReadError::unreadable(name).errorDescription(), QStringLiteral("Couldn't read Essay.docx."));
        // The archive error's own sentence is put after a common opening that names the file, so
        // its wording has to read well in that place.
        QCOMPARE(ReadError::archive(name, ZipArchive::ZipError::checksumMismatch(QStringLiteral("word/document.xml")))
                     .errorDescription(),
                 QStringLiteral("Couldn't open Essay.docx. This document appears to be damaged (word/document.xml "
                                "failed its checksum)."));
        try {
            // The path is what fails, but the name passed beside it is what the error reports.
            DocxReader::readFile(QStringLiteral("/nonexistent/Essay.docx"), name);
            QFAIL("read a missing file");
        } catch (const ReadError &error) {
            QCOMPARE(error, ReadError::unreadable(name));
        }
    }

    // A source whose size cannot be known is still read no further than the
    // limit plus one byte.
    void boundedReads()
    {
        EndlessDevice endless;
        endless.open(QIODevice::ReadOnly);
        const auto bytes = detail::readBounded(endless, 3'000'000);
        QVERIFY(bytes);
        // One byte over the limit is enough to tell a source that is too large from one that ends
        // exactly there, without reading on.
        QCOMPARE(bytes->size(), 3'000'001);
        QVERIFY(endless.served <= 3'000'001);

        QByteArray small("twelve bytes");
        QBuffer buffer(&small);
        buffer.open(QIODevice::ReadOnly);
        // A source of exactly the limit comes back whole.
        QCOMPARE(detail::readBounded(buffer, 12), small);

        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(docx(p(QStringLiteral("On disk."))));
        // Closing writes out what QFile still buffers, so the reader finds the complete package on
        // disk.
        file.close();
        QCOMPARE(read(DocxReader::readFile(path, name)).bodyMarkdown, QStringLiteral("On disk."));
    }

    void utf16Parts_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::newRow("little-endian") << int(QStringConverter::Utf16LE);
        QTest::newRow("big-endian") << int(QStringConverter::Utf16BE);
    }

    void utf16Parts()
    {
        QFETCH(int, encoding);
        // Mixes characters of the basic plane with one beyond it, which takes two UTF-16 units, so
        // swapped bytes and split pairs both show in the result.
        const QString text = QStringLiteral("Zo\u00eb\u2019s caf\u00e9 \U0001F327");
        QString xml = QString::fromUtf8(documentXML(p(text)));
        // The declaration now says UTF-16 without a byte order, which leaves the byte order mark
        // to supply it.
        xml.replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""));
        QStringEncoder encoder(QStringConverter::Encoding(encoding), QStringConverter::Flag::WriteBom);
        const QByteArray bytes = encoder.encode(xml);
        QString styles = QString::fromUtf8(stylesXML());
        // The styles get an encoder of their own because the byte order mark is written only at
        // the start of an encoder's output. With a shared one the second part would lack it.
        QStringEncoder stylesEncoder(QStringConverter::Encoding(encoding), QStringConverter::Flag::WriteBom);
        const auto document = read(package({{QStringLiteral("word/document.xml"), bytes},
                                            {QStringLiteral("word/styles.xml"), stylesEncoder.encode(styles)}}));
        QCOMPARE(document.bodyMarkdown, text);
    }

    // Body XML in, draft text out.
    void bodies_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("footnotes");
        QTest::addColumn<QString>("markdown");
        const QString none;
        // Text reads as if the tracked changes had been accepted: the insertion stays, while the
        // deletion and the place a passage was moved from are left out.
        QTest::newRow("accepted insertion, dropped deletion and move")
            << QStringLiteral("<w:p><w:r><w:t>Kept </w:t></w:r><w:ins><w:r><w:t>added </w:t></w:r></w:ins>"
                              "<w:del><w:r><w:delText>gone </w:delText></w:r></w:del>"
                              "<w:moveFrom><w:r><w:t>moved </w:t></w:r></w:moveFrom><w:r><w:t>end</w:t></w:r></w:p>")
            << none << QStringLiteral("Kept added end");
        // w:rPrChange keeps the run's former properties inside its present ones. A search for w:b
        // at any depth would find the old one and make this run bold.
        QTest::newRow("old properties dropped")
            << QStringLiteral("<w:p><w:r><w:rPr><w:rPrChange><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr>"
                              "<w:t>plain</w:t></w:r></w:p>")
            << none << QStringLiteral("plain");
        // The field's instruction, PAGE, is left out and the text after it is kept. Runs inside a
        // hyperlink are read like the paragraph's own.
        QTest::newRow("field shows its result")
            << QStringLiteral(
                   "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
                   "<w:r><w:t>7</w:t></w:r><w:hyperlink><w:r><w:t> link</w:t></w:r></w:hyperlink></w:p>")
            << none << QStringLiteral("7 link");
        // The two branches are versions of the same content, so taking both would double it.
        QTest::newRow("alternate content")
            << QStringLiteral("<w:p><mc:AlternateContent><mc:Choice><w:r><w:t>chosen</w:t></w:r></mc:Choice>"
                              "<mc:Fallback><w:r><w:t>fallback</w:t></w:r></mc:Fallback></mc:AlternateContent></w:p>")
            << none << QStringLiteral("chosen");
        // Math text outside an equation gives nothing, even within an ordinary run, so x and y
        // vanish. The m:oMath as a whole becomes one placeholder.
        QTest::newRow("equation text never text")
            << QStringLiteral("<w:p><w:r><w:t>a </w:t></w:r><m:r><m:t>x</m:t></m:r><w:r><m:t>y</m:t></w:r>"
                              "<m:oMath><m:r><m:t>z</m:t></m:r></m:oMath></w:p>")
            << none << QStringLiteral("a [equation omitted]");
        // A plain break is a line end, a column break a space, and a non-breaking hyphen an
        // ordinary one.
        QTest::newRow("breaks, tabs and hyphens")
            << QStringLiteral("<w:p><w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:br w:type=\"column\"/><w:t>c</w:t><w:tab/>"
                              "<w:t>d</w:t><w:noBreakHyphen/><w:t>e</w:t></w:r></w:p>")
            << none << QStringLiteral("a\nb c\td-e");
        // A blank line would split the paragraph when the draft is read again. So breaks at either
        // end are dropped and the two in the middle become one. The break after violets belongs to
        // the plain run, which keeps it outside the asterisks of the next.
        QTest::newRow("line breaks never leave a blank line")
            << QStringLiteral("<w:p><w:r><w:br/><w:t>Roses</w:t><w:br/><w:br/><w:t>violets</w:t><w:br/></w:r>"
                              "<w:r><w:rPr><w:i/></w:rPr><w:t>blue</w:t><w:br/></w:r></w:p>")
            << none << QStringLiteral("Roses\nviolets\n*blue*");
        // A line end typed inside w:t is mere white space in Word's XML; a real break has an
        // element of its own.
        QTest::newRow("line ends inside text are spaces")
            << QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">a\nb</w:t></w:r></w:p>") << none
            << QStringLiteral("a b");
        // Asterisks, backslashes and the opening of a note reference get a backslash, so a\\*b,
        // with its single real backslash, comes out with three. Plain brackets and underscores
        // mean nothing in the dialect and stay as they are.
        QTest::newRow("literal markers escaped")
            << QStringLiteral("<w:p><w:r><w:t>5*3*2, a\\*b, [^1], [x] and _u_</w:t></w:r></w:p>") +
                styled(QStringLiteral("H1"), QStringLiteral("Stars * and \\"))
            << none << QStringLiteral("5\\*3\\*2, a\\\\\\*b, \\[^1], [x] and _u_\n\n## Stars \\* and \\\\");
        // OFF in capitals and none both switch a property off, while 1 or a missing value switches
        // it on. Bold runs on from the second run to the third, so its markers stay open while the
        // italic ones close: both is bold and italic, and the word after it just bold.
        QTest::newRow("on/off values")
            << QStringLiteral("<w:p><w:r><w:rPr><w:b w:val=\"OFF\"/></w:rPr><w:t>plain </w:t></w:r>"
                              "<w:r><w:rPr><w:b w:val=\"1\"/><w:i/></w:rPr><w:t>both</w:t></w:r>"
                              "<w:r><w:rPr><w:b/><w:i w:val=\"none\"/></w:rPr><w:t> bold</w:t></w:r></w:p>")
            << none << QStringLiteral("plain ***both* bold**");
        // The run's own setting wins over the style's. The space after loud moves outside the
        // closing asterisks, since a marker with a space before it wouldn't close the emphasis.
        QTest::newRow("style bold unless the run says no")
            << QStringLiteral(
                   "<w:p><w:pPr><w:pStyle w:val=\"Loud\"/></w:pPr><w:r><w:t>loud </w:t></w:r>"
                   "<w:r><w:rPr><w:b w:val=\"0\"/></w:rPr><w:t>quiet and more words so that it is no heading at all "
                   "because it is long</w:t></w:r></w:p>")
            << none
            << QStringLiteral("**loud** quiet and more words so that it is no heading at all because it is long");
        QTest::newRow("character style")
            << QStringLiteral(
                   "<w:p><w:r><w:t>a </w:t></w:r><w:r><w:rPr><w:rStyle w:val=\"Strong\"/></w:rPr><w:t>b</w:t></w:r>"
                   "<w:r><w:t> c</w:t></w:r></w:p>")
            << none << QStringLiteral("a **b** c");
        // Two of the five symbols come through: the check mark, with the font name matched in any
        // case, and the arrow, whose code is already the character. A private code with no known
        // character adds nothing, and neither does D800, which is half of a surrogate pair.
        QTest::newRow("symbols")
            << QStringLiteral("<w:p><w:r><w:t>x</w:t><w:sym w:font=\"WINGDINGS 2\" w:char=\"F0FC\"/>"
                              "<w:sym w:font=\"Symbol\" w:char=\"F0FC\"/><w:sym w:font=\"Arial\" w:char=\"2192\"/>"
                              "<w:sym w:font=\"Wingdings\" w:char=\"F041\"/><w:sym w:char=\"D800\"/></w:r></w:p>")
            << none << QStringLiteral("x\u2713\u2192");
        // One number sign is kept for the title, so H1 becomes level two and H2 level three. H7
        // stops at six, the deepest level that DocxMarkdown::heading accepts. Loop isn't taken for
        // a heading and stays a plain paragraph.
        QTest::newRow("style headings") << styled(QStringLiteral("Title"), QStringLiteral("T")) +
                styled(QStringLiteral("H1"), QStringLiteral("One")) +
                styled(QStringLiteral("H2"), QStringLiteral("Two")) +
                styled(QStringLiteral("H7"), QStringLiteral("Seven")) +
                styled(QStringLiteral("Odd"), QStringLiteral("Odd")) +
                styled(QStringLiteral("Loop"), QStringLiteral("Loop"))
                                        << none
                                        << QStringLiteral("# T\n\n## One\n\n### Two\n\n###### Seven\n\n## Odd\n\nLoop");
        // A paragraph that is bold throughout can pass as a heading without a heading style. The
        // depth of its number sets the level: 2. gives two and 2.1 gives three. A table caption
        // stays bold text, and so do the twelve words that end in a full stop; the same twelve
        // without it become a heading.
        QTest::newRow("bold look headings")
            << QStringLiteral("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>2. Methods</w:t></w:r></w:p>"
                              "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>2.1 Sampling</w:t></w:r></w:p>"
                              "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Table 3 Results</w:t></w:r></w:p>"
                              "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>one two three four five six seven eight nine ten "
                              "eleven twelve.</w:t></w:r></w:p>"
                              "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>one two three four five six seven eight nine ten "
                              "eleven twelve</w:t></w:r></w:p>")
            << none
            << QStringLiteral("## 2. Methods\n\n### 2.1 Sampling\n\n**Table 3 Results**\n\n"
                              "**one two three four five six seven eight nine ten eleven twelve.**\n\n"
                              "## one two three four five six seven eight nine ten eleven twelve");
        // Bold and centred makes a title at the start of the document. The same look after body
        // text gives an ordinary level two heading.
        QTest::newRow("centred bold title only first")
            << QStringLiteral("<w:p><w:pPr><w:jc "
                              "w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>Title</w:t></w:r></w:p>") +
                p(QStringLiteral("Body.")) +
                QStringLiteral("<w:p><w:pPr><w:jc "
                               "w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>Later</w:t></w:r></w:p>")
            << none << QStringLiteral("# Title\n\nBody.\n\n## Later");
        // Rows are filled up to the widest one, so the single header cell gets an empty neighbour
        // and the separator two columns. A table inside a cell is reduced to its text, since the
        // dialect can't nest tables, and the bar in a|b is escaped so that it doesn't end the
        // cell.
        QTest::newRow("tables") << QStringLiteral("<w:tbl><w:tr><w:tc>%1</w:tc></w:tr><w:tr><w:tc>%2</w:tc><w:tc>"
                                                  "<w:tbl><w:tr><w:tc>%3</w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl>")
                                       .arg(p(QStringLiteral("Head")), p(QStringLiteral("a|b")),
                                            p(QStringLiteral("nested")))
                                << none << QStringLiteral("| Head |  |\n| --- | --- |\n| a\\|b | nested |");
        // Rows deleted with tracked changes are dropped, not kept as empty
        // rows.
        QTest::newRow("deleted row")
            << QStringLiteral("<w:tbl><w:tr><w:tc>%1</w:tc></w:tr>"
                              "<w:tr><w:trPr><w:del w:id=\"4\" w:author=\"E\"/></w:trPr><w:tc><w:p><w:del><w:r>"
                              "<w:delText>gone</w:delText></w:r></w:del></w:p></w:tc></w:tr>"
                              "<w:tr><w:tc>%2</w:tc></w:tr></w:tbl>")
                   .arg(p(QStringLiteral("Head")), p(QStringLiteral("kept")))
            << none << QStringLiteral("| Head |\n| --- |\n| kept |");
        // A table without any text leaves nothing behind, not even bare bars.
        QTest::newRow("table of empty cells dropped")
            << QStringLiteral("<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>") + p(QStringLiteral("After.")) << none
            << QStringLiteral("After.");
        // Word text that merely looks like the dialect's block markers stays
        // a plain paragraph.
        QTest::newRow("leading markers escaped")
            << p(QStringLiteral("# 1 in the charts")) + p(QStringLiteral("> not quoted")) +
                p(QStringLiteral("| not a table")) + p(QStringLiteral("[^3]: not a note")) +
                p(QStringLiteral("  #spaced"))
            << none
            << QStringLiteral(
                   "\\# 1 in the charts\n\n\\> not quoted\n\n\\| not a table\n\n\\[^3]: not a note\n\n\\#spaced");
        // A paragraph that opens with a real note reference keeps it as a
        // reference; a missing note's reference shows nothing, so the text
        // after it still counts as the paragraph's opening.
        QTest::newRow("paragraph opening with a note reference")
            << QStringLiteral(
                   "<w:p><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
                   "<w:r><w:t xml:space=\"preserve\"> opens the paragraph.</w:t></w:r></w:p>"
                   "<w:p><w:r><w:t xml:space=\"preserve\">  </w:t></w:r>"
                   "<w:r><w:footnoteReference w:id=\"1\"/></w:r><w:r><w:t>after space</w:t></w:r></w:p>"
                   "<w:p><w:r><w:footnoteReference w:id=\"404\"/></w:r><w:r><w:t>[^2] typed</w:t></w:r></w:p>")
            << QStringLiteral("<w:footnote w:id=\"1\"><w:p><w:r><w:t>One.</w:t></w:r></w:p></w:footnote>")
            << QStringLiteral("[^1] opens the paragraph.\n\n[^1]after space\n\n\\[^2] typed\n\n[^1]: One.");
        // Numbers follow the first reference in the text, not the file's ids: id 5 becomes 1, id 2
        // becomes 2, and the second reference to id 5 gives 1 again. Id 404 has no note and shows
        // nothing. Inside a note, paragraphs are joined by a space, the empty one is skipped and a
        // reference to another note is dropped.
        QTest::newRow("notes numbered by first reference")
            << QStringLiteral(
                   "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Bold </w:t></w:r>"
                   "<w:r><w:footnoteReference w:id=\"5\"/></w:r><w:r><w:t xml:space=\"preserve\"> and</w:t></w:r>"
                   "<w:r><w:footnoteReference w:id=\"2\"/></w:r><w:r><w:footnoteReference w:id=\"5\"/></w:r>"
                   "<w:r><w:footnoteReference w:id=\"404\"/></w:r></w:p>")
            << QStringLiteral("<w:footnote w:id=\"2\"><w:p><w:r><w:t>Two.</w:t></w:r></w:p></w:footnote>"
                              "<w:footnote w:id=\"5\"><w:p><w:r><w:t>Five</w:t></w:r><w:r><w:rPr><w:i/></w:rPr>"
                              "<w:t xml:space=\"preserve\"> ital</w:t></w:r></w:p><w:p/><w:p><w:r><w:t>more</w:t></w:r>"
                              "<w:r><w:footnoteReference w:id=\"2\"/></w:r><w:r><w:drawing/></w:r></w:p></w:footnote>")
            << QStringLiteral("**Bold** [^1] and[^2][^1]\n\n[^1]: Five *ital* more[figure omitted]\n\n[^2]: Two.");
    }

    void bodies()
    {
        QFETCH(QString, body);
        QFETCH(QString, footnotes);
        QFETCH(QString, markdown);
        QCOMPARE(read(docx(body, footnotes)).bodyMarkdown, markdown);
    }

    void lists()
    {
        // numId picks the list and ilvl the depth within it, counted from 0.
        const auto item = [](const QString &text, int numId, int level) {
            return p(text,
                     QStringLiteral("<w:pPr><w:numPr><w:ilvl w:val=\"%1\"/><w:numId w:val=\"%2\"/></w:numPr></w:pPr>")
                         .arg(level)
                         .arg(numId));
        };
        // Moves from one list to another and down a level and back, to show which counters go on
        // and which start over.
        QString body = item(QStringLiteral("one"), 1, 0) + item(QStringLiteral("two"), 1, 0) +
            item(QStringLiteral("nested"), 1, 1) + item(QStringLiteral("three"), 1, 0) +
            item(QStringLiteral("again"), 3, 0) + item(QStringLiteral("styled"), 9, 0) +
            styled(QStringLiteral("Listed"), QStringLiteral("by style")) + item(QStringLiteral("none"), 0, 0);
        // Twenty-seven items take the lettered list one step past Z.
        for (int i = 0; i < 27; ++i)
            body += item(QStringLiteral("letter"), 2, 0);
        const ImportedDocument document = read(docx(body));
        QStringList markers;
        // Writes a block as its level and marker, or as a single dash when it belongs to no list.
        for (const ImportedBlock &block : document.blocks)
            markers.append(block.list ? QString::number(block.list->level) + u':' + block.list->text()
                                      : QStringLiteral("-"));
        // The nested item doesn't disturb the outer count, so the item after it is 3. List 3
        // starts at 1 on its own. List 9 and the Listed style give bullets, and a numId of 0 means
        // no list, although the numbering element is there.
        QCOMPARE(markers.mid(0, 8),
                 (QStringList{QStringLiteral("0:1. "), QStringLiteral("0:2. "), QStringLiteral("1:a. "),
                              QStringLiteral("0:3. "), QStringLiteral("0:1. "), QStringLiteral("0:- "),
                              QStringLiteral("0:- "), QStringLiteral("-")}));
        QCOMPARE(markers.at(8), QStringLiteral("0:A. "));
        QCOMPARE(markers.at(8 + 25), QStringLiteral("0:Z. "));
        // Block 8 is the first letter, so block 33 is Z, and the one after it starts over at A.
        QCOMPARE(markers.at(8 + 26), QStringLiteral("0:A. "));
        // Markers are kept in the block's list field, and the draft text carries the items without
        // them.
        QVERIFY(!document.bodyMarkdown.contains(QStringLiteral("1. ")));
    }

    // One document that gives the summary fields something to count, along with near misses that
    // must not be counted: a deleted drawing, a blank paragraph, a repeated reference and notes
    // that nothing in the body uses.
    void summaryCounts()
    {
        // The words before the page break and the first heading end up as front matter, and their
        // note reference leaves the body with them.
        const QString body =
            QStringLiteral("<w:p><w:r><w:t>Cover words</w:t></w:r><w:r><w:footnoteReference w:id=\"9\"/></w:r></w:p>"
                           "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>") +
            styled(QStringLiteral("H1"), QStringLiteral("Start")) +
            QStringLiteral("<w:p><w:r><w:t>Body one two three four five six</w:t></w:r>"
                           "<w:r><w:footnoteReference w:id=\"1\"/></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
                           "<w:r><w:drawing/></w:r><m:oMathPara><m:oMath/></m:oMathPara>"
                           "<w:del><w:r><w:drawing/></w:r></w:del></w:p>"
                           "<w:p><w:r><w:t xml:space=\"preserve\">   </w:t></w:r></w:p>"
                           "<w:tbl><w:tr><w:tc>%1</w:tc></w:tr></w:tbl>"
                           "<w:p><w:r><w:t>Word count: 9</w:t></w:r></w:p>")
                .arg(p(QStringLiteral("cell words")));
        // Three notes for three cases: 1 is referenced twice in the body and has two paragraphs, 7
        // isn't referenced, and 9 is referenced from the cover alone.
        const QString notes = QStringLiteral(
            "<w:footnote w:id=\"1\"><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p></w:footnote>"
            "<w:footnote w:id=\"7\"><w:p><w:r><w:t>never</w:t></w:r></w:p></w:footnote>"
            "<w:footnote w:id=\"9\"><w:p><w:r><w:t>cover</w:t></w:r></w:p></w:footnote>");
        const ImportedDocument document = read(docx(body, notes));
        // Compared as a whole below, so a field that isn't set here has to keep its default value.
        ImportSummary expected;
        // The body paragraph and the word count line. Cover, heading, blank paragraph and table
        // don't count as paragraphs here.
        expected.paragraphCount = 2;
        expected.headings = {{QStringLiteral("Start"), 2, true}};
        expected.noteCount = 1;
        expected.tableCount = 1;
        // The second drawing lies inside w:del and counts as removed. That same deletion is what
        // sets hasTrackedChanges.
        expected.omittedFigureCount = 1;
        // m:oMathPara is the wrapper around its m:oMath, so the two together are one equation.
        expected.omittedEquationCount = 1;
        expected.frontMatterParagraphCount = 1;
        expected.hasTrackedChanges = true;
        expected.joinedMultiParagraphNoteCount = 1;
        // Notes 7 and 9: a reference from the front matter doesn't keep a note in use.
        expected.unreferencedNoteCount = 2;
        // One word in the heading, seven in the body paragraph and two in the table cell. The word
        // count line, the placeholders and the note texts add nothing.
        expected.academicWordCount = 10;
        QCOMPARE(document.summary, expected);
        QCOMPARE(document.frontMatter, QStringList{QStringLiteral("Cover words")});
        // Counts the direct children of the body, including those that leave nothing in the draft:
        // six paragraphs and one table.
        QCOMPARE(document.sourceElementCount, 7);
        QCOMPARE(document.notes,
                 (QList<ImportedNote>{{1, ImportedNote::Kind::footnote, QStringLiteral("1"), QStringLiteral("a b")}}));
    }

    void missingPartsReadAsEmpty()
    {
        // A style sheet that can't be parsed costs the formatting but not the text, so the read
        // goes on as if the part were empty.
        const auto document =
            read(package({{QStringLiteral("word/document.xml"), documentXML(p(QStringLiteral("Only.")))},
                          {QStringLiteral("word/styles.xml"), "<broken"}}));
        QCOMPARE(document.bodyMarkdown, QStringLiteral("Only."));
        // A style sheet that declares a document type reads as empty too.
        const auto withDtd = read(package(
            {{QStringLiteral("word/document.xml"), documentXML(styled(QStringLiteral("H1"), QStringLiteral("Plain")))},
             {QStringLiteral("word/styles.xml"),
              "<!DOCTYPE s><w:styles xmlns:w=\"x\"><w:style w:styleId=\"H1\">"
              "<w:name w:val=\"heading 1\"/></w:style></w:styles>"}}));
        // Had the style sheet been read, H1 would have made this a level two heading.
        QCOMPARE(withDtd.bodyMarkdown, QStringLiteral("Plain"));
    }

    // Checks the rules above against a package with the XML of a real word processor, where parts,
    // styles and tracked changes come in forms that the small examples don't cover.
    void libreOfficeDocument()
    {
        const ImportedDocument document = read(fixture(QStringLiteral("features-libreoffice.docx")));
        QCOMPARE(document.frontMatter, (QStringList{QStringLiteral("Jo Writer"), QStringLiteral("English 101")}));
        QStringList headings;
        for (const auto &heading : document.summary.headings)
            headings.append(QString::number(heading.level) + u' ' + heading.text);
        QCOMPARE(headings,
                 (QStringList{QStringLiteral("1 The Long Field"), QStringLiteral("2 Beginnings"),
                              QStringLiteral("2 2. Methods"), QStringLiteral("3 Endings")}));
        // LibreOffice writes its own style based on a heading style without
        // the link, so by Word's style names it is a plain paragraph.
        QVERIFY(document.bodyMarkdown.contains(QStringLiteral("\n\nAn Odd Style\n\n")));
        QVERIFY(document.summary.hasTrackedChanges);
        QCOMPARE(document.summary.noteCount, 2);
        QCOMPARE(document.summary.joinedMultiParagraphNoteCount, 1);
        QCOMPARE(document.summary.tableCount, 1);
        const QString body = document.bodyMarkdown;
        QVERIFY2(body.contains(QStringLiteral("The field ran *longer* than any of us **knew**.[^1] We walked it every "
                                              "morning before school.")),
                 qPrintable(body));
        QVERIFY(!body.contains(QStringLiteral("struck")));
        QVERIFY(!body.contains(QStringLiteral("Which school")));
        QVERIFY(body.contains(QStringLiteral("| Year | Count |\n| --- | --- |\n| 1998 | 12[^2] |")));
        // The bar is escaped inside a table row and left alone in a paragraph, and either form is
        // accepted here.
        QVERIFY(body.contains(QStringLiteral("Sand \\| dust")) || body.contains(QStringLiteral("Sand | dust")));
        QVERIFY(body.contains(QStringLiteral("\n\n\\# not a heading, just a number sign\n\n")));
        QVERIFY(body.contains(QStringLiteral("\n\n\\[^3]: not a note either\n\n")));
        // The definitions close the draft in the order of their numbers, after the last block of
        // the body.
        QVERIFY(body.endsWith(QStringLiteral("[^1]: Measured in 1998. By my father.\n\n[^2]: An estimate.")));
        // Footnotes and endnotes share one run of numbers, so the second note of the document can
        // be an endnote.
        QCOMPARE(document.notes.at(1).kind, ImportedNote::Kind::endnote);
        // Gathers the numbers of decimal items across the whole document and passes over bullets
        // and other formats.
        QList<int> ordinals;
        for (const ImportedBlock &block : document.blocks) {
            if (block.list && block.list->format == ImportedBlock::ListMarker::Format::decimal)
                ordinals.append(block.list->ordinal);
        }
        QCOMPARE(ordinals, (QList<int>{1, 2, 3}));
        // The summary's figure has to be reproducible from the finished draft, with the word count
        // line dropped and the title skipped. This ties the reader's count to the function tested
        // on its own in the Markdown tests.
        QCOMPARE(DocxMarkdown::wordCount(body, true, true), document.summary.academicWordCount);
    }

    void pandocDocument()
    {
        const ImportedDocument document = read(fixture(QStringLiteral("features-pandoc.docx")));
        // value(0) gives a default heading when the list is empty, so a missing heading fails the
        // comparison instead of reading past the end.
        QCOMPARE(document.summary.headings.value(0),
                 (ImportSummary::Heading{QStringLiteral("A Pandoc Title"), 2, true}));
        QVERIFY(document.summary.hasTrackedChanges);
        const QString body = document.bodyMarkdown;
        // Pandoc keeps a commented passage as the comment's text, which the
        // import leaves out.
        QVERIFY2(
            body.contains(QStringLiteral("Plain words with **bold**, *italic* and ***both***.[^1] A tracked inserted "
                                         "words  change and a .")),
            qPrintable(body));
        QVERIFY(body.contains(QStringLiteral("| Name | Pipe |\n| --- | --- |\n| a | b\\|c |")));
        // The note's text is converted like body text, so its emphasis survives in the definition.
        QVERIFY(body.endsWith(QStringLiteral("[^1]: The footnote, with *emphasis*.")));
        // The first heading is level two and isn't taken as the title here; the suggestion is the
        // file name without its extension.
        QCOMPARE(document.suggestedTitle(name), QStringLiteral("Essay"));
    }
};

// The class has Q_OBJECT and lives in a .cpp file, so the generated moc file has to be included
// after it. A main without a GUI is enough, as the tests open no windows.
QTEST_GUILESS_MAIN(TestDocxReader)
#include "tst_docx_reader.moc"
