/*
 * Builds a minimal Word package in memory and proves it sound from four sides: its raw zip entries
 * and XML strings, a read back through DocxReader and StyleSheetParser, and conversions by
 * python-docx and LibreOffice. The content tests share one helper, which makes a paragraph with
 * WordXmlWriter, splices it into the blank document part and zips the result again. The two tests
 * that start outside programs first write that package to a temporary directory, and skip
 * themselves when the program is absent. The slots share no state, so each can run alone.
 */
#include "WordPackages.h"
#include "word/reader/DocxReader.h"
#include "word/reader/StyleSheetParser.h"
#include "word/writer/DocxWriter.h"
#include "word/writer/WordXmlWriter.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace scrivet;

namespace {

bool wellFormed(const QString &xml)
{
    // atEnd() also turns true once the parser hits an error, so the loop ends on broken input too,
    // and only hasError() tells the two endings apart.
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// The blank package with one paragraph, written through the part writer,
// before the section properties.
QByteArray packageWithParagraph(const QString &text, const QString &style)
{
    WordXmlWriter paragraph;
    paragraph.open(u"w:p");
    paragraph.open(u"w:pPr");
    paragraph.empty(u"w:pStyle", {{QStringLiteral("w:val"), style}});
    paragraph.close(u"w:pPr");
    paragraph.open(u"w:r");
    paragraph.runText(text);
    paragraph.close(u"w:r");
    paragraph.close(u"w:p");
    // result() starts with the XML declaration on its own line, which may not appear in the middle
    // of a document. Cutting through the first newline leaves only the w:p element; with no
    // newline, indexOf gives -1 and nothing is removed.
    QString body = paragraph.result();
    body.remove(0, body.indexOf(u'\n') + 1);
    QString document = DocxWriter::blankDocumentXML();
    // Section properties must be the last child of w:body, so the paragraph goes in front of them.
    // The search relies on the blank document writing that tag without attributes.
    document.insert(document.indexOf(QStringLiteral("<w:sectPr>")), body);
    ZipArchive blank(DocxWriter::blankPackage());
    // Only the document part is replaced. The other entries are carried over in their original
    // order, so the styles the paragraph names are still there.
    QList<ZipArchive::WritableEntry> entries;
    for (const auto &entry : blank.entries()) {
        if (entry.name == u"word/document.xml")
            entries.append({entry.name, document.toUtf8(), true, std::nullopt});
        else
            entries.append(blank.copiedEntry(entry));
    }
    return ZipArchive::write(entries);
}

// A failed start, a timeout or a non-zero exit only logs the program's standard error. The caller
// still gets whatever was printed, so failure surfaces in its own comparisons. The default limit
// is two minutes.
QString run(const QString &program, const QStringList &arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitCode() != 0)
        qWarning().noquote() << process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool pythonDocxAvailable()
{
    // execute() returns the interpreter's exit code, which is non-zero when the import raises, and
    // a negative value when the process cannot start or crashes.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) &&
        QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import docx")}) ==
        0;
}

} // namespace

class TestDocxWriter : public QObject {
    Q_OBJECT

private slots:
    void blankPackageReadsBack()
    {
        const QByteArray bytes = DocxWriter::blankPackage();
        ZipArchive archive(bytes);
        QStringList names;
        for (const auto &entry : archive.entries()) {
            names.append(entry.name);
            // Method 8 is deflate in the ZIP format. The cast gives both sides the same type,
            // which QCOMPARE needs.
            QCOMPARE(entry.method, quint16(8));
            const QString xml = QString::fromUtf8(archive.entryData(entry));
            QVERIFY2(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<")),
                     qPrintable(entry.name));
            QVERIFY2(wellFormed(xml), qPrintable(entry.name));
            // The one newline is the one after the declaration, so the markup itself is a single
            // line.
            QCOMPARE(xml.count(u'\n'), 1);
        }
        // Comparing whole lists pins the order of the entries as well as their names.
        QCOMPARE(names,
                 (QStringList{QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),
                              QStringLiteral("word/document.xml"), QStringLiteral("word/_rels/document.xml.rels"),
                              QStringLiteral("word/styles.xml"), QStringLiteral("word/settings.xml"),
                              QStringLiteral("word/footnotes.xml")}));
        const ImportedDocument document = DocxReader::read(bytes, QStringLiteral("Blank.docx"));
        QVERIFY(document.blocks.isEmpty());
        // The footnotes part does hold separator footnotes, but the reader must not report them as
        // notes.
        QVERIFY(document.notes.isEmpty());
        QCOMPARE(document.summary, ImportSummary());
        QCOMPARE(document.sourceElementCount, 0);
    }

    void partsSayWhatWordExpects()
    {
        const QString types = DocxWriter::blankContentTypesXML();
        // Content types name parts by absolute path with a leading slash, while the relationship
        // targets below are relative to the part that owns them: word/document.xml from the
        // package root, footnotes.xml from inside word/.
        for (const char *part : {"/word/document.xml", "/word/styles.xml", "/word/settings.xml", "/word/footnotes.xml"})
            QVERIFY(types.contains(QStringLiteral("PartName=\"%1\"").arg(QLatin1String(part))));
        QVERIFY(DocxWriter::blankPackageRelationshipsXML().contains(
            QStringLiteral("<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships/officeDocument\" Target=\"word/document.xml\"/>")));
        const QString relationships = DocxWriter::blankDocumentRelationshipsXML();
        QVERIFY(relationships.indexOf(QStringLiteral("styles.xml")) <
                relationships.indexOf(QStringLiteral("settings.xml")));
        QVERIFY(relationships.contains(
            QStringLiteral("Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/"
                           "officeDocument/2006/relationships/footnotes\" Target=\"footnotes.xml\"")));
        // Sizes are in twentieths of a point, 1440 to the inch: 12240 by 15840 is 8.5 by 11
        // inches, with one-inch margins. Matching the end of the string also shows that the body
        // holds nothing else.
        QVERIFY(DocxWriter::blankDocumentXML().endsWith(
            QStringLiteral("<w:body><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" "
                           "w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" "
                           "w:gutter=\"0\"/></w:sectPr></w:body></w:document>")));
        QVERIFY(DocxWriter::blankFootnotesXML().contains(QStringLiteral(
            "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:pPr><w:spacing w:after=\"0\" "
            "w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>")));

        const auto styles = StyleSheetParser::parse(DocxWriter::blankStylesXML().toUtf8());
        QVERIFY(styles);
        QStringList names;
        // Styles are looked up by id but compared by name, and the two differ: Heading1 is stored
        // as "heading 1".
        for (const char *id :
             {"Normal", "Title", "Heading1", "Heading2", "Heading3", "Quote", "FootnoteText", "FootnoteReference"})
            names.append(styles->value(QLatin1String(id)).name);
        QCOMPARE(names,
                 (QStringList{QStringLiteral("Normal"), QStringLiteral("Title"), QStringLiteral("heading 1"),
                              QStringLiteral("heading 2"), QStringLiteral("heading 3"), QStringLiteral("Quote"),
                              QStringLiteral("footnote text"), QStringLiteral("footnote reference")}));
        // The optional separates italic switched on explicitly from italic left unset.
        QCOMPARE(styles->value(QStringLiteral("Heading3")).italic, std::optional(true));
        QCOMPARE(styles->value(QStringLiteral("FootnoteReference")).type, QStringLiteral("character"));
    }

    void escaping_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("text");
        // Quotes need escaping only inside an attribute value, so the text column keeps them.
        QTest::newRow("markup") << QStringLiteral("a\"b&c<d>e") << QStringLiteral("a&quot;b&amp;c&lt;d&gt;e")
                                << QStringLiteral("a\"b&amp;c&lt;d&gt;e");
        // An XML parser turns raw tabs and line ends in attributes into spaces; character
        // references survive.
        QTest::newRow("white space kept in attributes")
            << QStringLiteral("a\tb\nc\rd") << QStringLiteral("a&#9;b&#10;c&#13;d") << QStringLiteral("a\tb\nc\rd");
        // The lone surrogate 0xD800 is followed by "d", so it is dropped along with U+0001, U+000B
        // and U+FFFE. U+1F600 is a valid surrogate pair and stays.
        QTest::newRow("characters XML cannot carry")
            << QStringLiteral("a\u0001b\u000Bc") + QChar(0xD800) + QStringLiteral("d\uFFFEe\U0001F600")
            << QStringLiteral("abcde\U0001F600") << QStringLiteral("abcde\U0001F600");
    }

    void escaping()
    {
        QFETCH(QString, raw);
        QFETCH(QString, attribute);
        QFETCH(QString, text);
        QCOMPARE(WordXmlWriter::escapedAttribute(raw), attribute);
        QCOMPARE(WordXmlWriter::escapedText(raw), text);
        WordXmlWriter xml;
        xml.empty(u"a", {{QStringLiteral("v"), raw}});
        QVERIFY(wellFormed(xml.result()));
    }

    // A vertical tab is a line break in Word's text, never a raw control
    // character that would make the part unreadable.
    void verticalTabBecomesLineBreak()
    {
        WordXmlWriter xml;
        xml.open(u"w:r");
        // The trailing U+0007 must vanish without leaving an empty w:t behind. Escaping alone
        // would drop U+000B as well, so runText has to treat it separately.
        xml.runText(u"one\u000Btwo\u0007");
        xml.close(u"w:r");
        QVERIFY(xml.result().endsWith(QStringLiteral("<w:r><w:t xml:space=\"preserve\">one</w:t><w:br/>"
                                                     "<w:t xml:space=\"preserve\">two</w:t></w:r>")));
        const QByteArray bytes =
            packageWithParagraph(QStringLiteral("one\u000Btwo & \"three\""), QStringLiteral("Quote"));
        // The break comes back as a newline, and the Quote style adds no marker to bodyMarkdown.
        QCOMPARE(DocxReader::read(bytes, QStringLiteral("x.docx")).bodyMarkdown,
                 QStringLiteral("one\ntwo & \"three\""));
    }

    void pythonDocxReadsThePackage()
    {
        if (!pythonDocxAvailable())
            QSKIP("python3-docx is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fresh.docx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(packageWithParagraph(QStringLiteral("Caf\u00e9 <&> one\u000Btwo"), QStringLiteral("Heading1")));
        // Closing flushes the buffered bytes before another process opens the file.
        file.close();
        const QString out =
            run(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import docx,sys\nd=docx.Document(sys.argv[1])\n"
                                "print(len(d.paragraphs), d.paragraphs[0].style.name, repr(d.paragraphs[0].text))\n"
                                "print(sorted(s.name for s in d.styles))\n"
                                "print(d.sections[0].page_width.twips, d.sections[0].left_margin.twips)"),
                 path});
        QStringList lines = out.split(u'\n');
        // repr() prints the line break as a backslash and n, keeping the text on one output line.
        // python-docx shows the stored "heading 1" as "Heading 1". value() yields an empty string
        // for a missing line, so a failed run ends in a mismatch.
        QCOMPARE(lines.value(0), QStringLiteral("1 Heading 1 'Café <&> one\\ntwo'"));
        // The quotes are part of the match, so 'Title' is not satisfied by a longer name such as
        // 'Subtitle'.
        QVERIFY2(lines.value(1).contains(QStringLiteral("'Quote'")) &&
                     lines.value(1).contains(QStringLiteral("'Title'")),
                 qPrintable(lines.value(1)));
        QCOMPARE(lines.value(2), QStringLiteral("12240 1440"));
    }

    void libreOfficeConvertsThePackage()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fresh.docx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(packageWithParagraph(QStringLiteral("Fresh words & more"), QStringLiteral("Title")));
        file.close();
        // A profile inside the temporary directory keeps the conversion apart from the user's
        // settings and from an instance already running. The printed output is ignored; the test
        // judges the converted file, named after the input.
        run(soffice,
            {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt:Text"),
             QStringLiteral("--outdir"), dir.path(), path});
        QFile text(dir.filePath(QStringLiteral("fresh.txt")));
        QVERIFY(text.open(QIODevice::ReadOnly));
        // A byte order mark and the final line end belong to the text export, not to the
        // paragraph, so both are stripped before comparing.
        QCOMPARE(QString::fromUtf8(text.readAll()).remove(QChar(0xFEFF)).trimmed(),
                 QStringLiteral("Fresh words & more"));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include follows
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDocxWriter)
#include "tst_docx_writer.moc"
