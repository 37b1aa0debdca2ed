#include "WordPackages.h"

#include "core/Text.h"
#include "word/reader/DocxReader.h"
#include "word/writer/DocxWriter.h"
#include "word/writer/WriteBackSession.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace scrivet;
using namespace wordtest;

namespace {

QMap<QString, QByteArray> partsOf(const QByteArray &package)
{
    const ZipArchive archive(package);
    QMap<QString, QByteArray> parts;
    for (const auto &entry : archive.entries())
        parts.insert(entry.name, archive.entryData(entry));
    return parts;
}

QString documentText(const QByteArray &package)
{
    return QString::fromUtf8(partsOf(package).value(QStringLiteral("word/document.xml")));
}

QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(180000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

DocxWriter::WriteError writeError(const QByteArray &original, const QString &markdown)
{
    try {
        DocxWriter::write(original, markdown);
    } catch (const DocxWriter::WriteError &error) {
        return error;
    }
    return DocxWriter::WriteError::invalidOutput(QStringLiteral("no error"));
}

QString reference(int id, const QString &kind = QStringLiteral("footnote"))
{
    return QStringLiteral("<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:%1Reference w:id=\"%2\"/></w:r>")
        .arg(kind)
        .arg(id);
}

QString noted(const QString &text, const QList<int> &ids)
{
    QString runs = QStringLiteral("<w:r><w:t xml:space=\"preserve\">%1</w:t></w:r>").arg(text);
    for (const int id : ids)
        runs += reference(id);
    return QStringLiteral("<w:p>%1</w:p>").arg(runs);
}

QString footnote(int id, const QString &text)
{
    return QStringLiteral("<w:footnote w:id=\"%1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> "
                          "%2</w:t></w:r></w:p></w:footnote>")
        .arg(id)
        .arg(text);
}

DocxWriter::Output written(const QByteArray &original, const QString &markdown)
{
    return DocxWriter::write(original, markdown);
}

QString part(const QByteArray &package, const QString &name)
{
    return QString::fromUtf8(partsOf(package).value(name));
}

const QString contentTypes = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>");

QByteArray relationships(const QString &inner)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">") +
            inner + QStringLiteral("</Relationships>"))
        .toUtf8();
}

// Each body paragraph's characters as Word shows them: its text elements
// joined, a break element as a line feed, and whether any run is italic.
struct ShownParagraph {
    QString text;
    bool italic = false;
};

QList<ShownParagraph> shownParagraphs(const QByteArray &package)
{
    static const QRegularExpression paragraph(QStringLiteral("<w:p[ >].*?</w:p>"));
    static const QRegularExpression piece(QStringLiteral("<w:t(?: [^>]*)?>(.*?)</w:t>|<w:br/>|<w:i/>"));
    QList<ShownParagraph> shown;
    const QString xml = documentText(package);
    for (auto p = paragraph.globalMatch(xml); p.hasNext();) {
        ShownParagraph current;
        for (auto m = piece.globalMatch(p.next().captured()); m.hasNext();) {
            const auto match = m.next();
            if (match.captured() == u"<w:br/>")
                current.text += u'\n';
            else if (match.captured() == u"<w:i/>")
                current.italic = true;
            else
                current.text += match.captured(1);
        }
        shown.append(current);
    }
    return shown;
}

// A document whose text holds characters the draft's markup is made of, a
// line break, a note and a table, and its draft as imports before literal
// escapes stored it: the characters as they stand, the break as a space.
QByteArray markupLookingDocument()
{
    const auto cell = [](const QString &text) {
        return QStringLiteral("<w:tc><w:p><w:r><w:t>%1</w:t></w:r></w:p></w:tc>").arg(text);
    };
    const QString table = QStringLiteral("<w:tbl><w:tblPr/><w:tr>%1%2</w:tr><w:tr>%3%4</w:tr></w:tbl>")
                              .arg(cell(QStringLiteral("a*b")), cell(QStringLiteral("c")), cell(QStringLiteral("d")),
                                   cell(QStringLiteral("e")));
    return docx(p(QStringLiteral("Multiply 5*3*2 now.")) + p(QStringLiteral("Path C:\\new\\*")) +
                    QStringLiteral("<w:p><w:r><w:t>Roses</w:t><w:br/><w:t>are red</w:t></w:r></w:p>") +
                    styled(QStringLiteral("H1"), QStringLiteral("Stars * and \\")) +
                    QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">Cite [^2] here</w:t></w:r>%1</w:p>")
                        .arg(reference(1)) +
                    table + p(QStringLiteral("Last paragraph.")),
                footnote(1, QStringLiteral("See 2*3.")));
}

const QString earlierStoredDraft = QStringLiteral("Multiply 5*3*2 now.\n\nPath C:\\new\\*\n\nRoses are red\n\n"
                                                  "## Stars * and \\\n\nCite [^2] here[^1]\n\n"
                                                  "| a*b | c |\n| --- | --- |\n| d | e |\n\nLast paragraph.\n\n"
                                                  "[^1]: See 2*3.");

} // namespace

class TestWriteBack : public QObject {
    Q_OBJECT

private slots:
    void errors_data()
    {
        using E = DocxWriter::WriteError;
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<E>("expected");
        QTest::newRow("not a package")
            << QByteArray("plain text, not a package") << QStringLiteral("Words.")
            << E::unreadableOriginal(QStringLiteral(
                   "Couldn't open the original. This file isn't a Word document (it isn't a ZIP archive)."));
        QTest::newRow("no document part")
            << package({{QStringLiteral("word/styles.xml"), stylesXML()}}) << QStringLiteral("Words.")
            << E::unreadableOriginal(QStringLiteral("the original isn't a Word document Scrivet can read."));
        QTest::newRow("only blank lines")
            << docx(p(QStringLiteral("One"))) << QStringLiteral("  \n\n \t\n") << E::emptyBody();
        QByteArray utf16 = QByteArray("\xFF\xFE");
        const QString xml = QString::fromUtf8(documentXML(p(QStringLiteral("One"))))
                                .replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""));
        utf16.append(reinterpret_cast<const char *>(xml.utf16()), xml.size() * 2);
        QTest::newRow("document part in UTF-16")
            << package({{QStringLiteral("word/document.xml"), utf16}}) << QStringLiteral("Two.")
            << E::malformedPart(QStringLiteral("word/document.xml"));
    }

    void errors()
    {
        QFETCH(QByteArray, original);
        QFETCH(QString, markdown);
        QFETCH(DocxWriter::WriteError, expected);
        const auto error = writeError(original, markdown);
        QCOMPARE(error.errorDescription(), expected.errorDescription());
        QCOMPARE(error, expected);
    }

    void sessionErrors()
    {
        const QByteArray original = docx(p(QStringLiteral("One")) + p(QStringLiteral("Two")));
        ImportedDocument imported = DocxReader::read(original, QStringLiteral("x"));
        imported.sourceElementCount += 1;
        WriteBackSession mismatched(original, imported, QStringLiteral("One"));
        try {
            mismatched.render();
            QFAIL("a layout that does not match was written");
        } catch (const DocxWriter::WriteError &error) {
            QCOMPARE(error, DocxWriter::WriteError::structureMismatch());
        }
        try {
            WriteBackSession(package({{QStringLiteral("word/styles.xml"), stylesXML()}}), ImportedDocument(),
                             QStringLiteral("One"));
            QFAIL("a package without a document part was opened");
        } catch (const DocxWriter::WriteError &error) {
            QCOMPARE(error, DocxWriter::WriteError::unreadableOriginal(QStringLiteral("It has no word/document.xml.")));
        }
    }

    void alignment_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QList<WriteOp>>("ops");
        using O = WriteOp;
        const QString kept = p(QStringLiteral("Kept first")) + QStringLiteral("%1") + p(QStringLiteral("Kept last"));
        QTest::newRow("heading relevelled") << styled(QStringLiteral("H1"), QStringLiteral("Part"))
                                            << QStringLiteral("### Part") << QList<O>{O::revise(0, 0)};
        QTest::newRow("heading became a paragraph") << styled(QStringLiteral("H1"), QStringLiteral("Part"))
                                                    << QStringLiteral("Part") << QList<O>{O::remove(0), O::add(0)};
        QTest::newRow("two rewritten between kept")
            << kept.arg(p(QStringLiteral("alpha beta")) + p(QStringLiteral("gamma delta")))
            << QStringLiteral("Kept first\n\nzeta eta\n\ntheta iota\n\nKept last")
            << QList<O>{O::keep(0, 0), O::revise(1, 1), O::revise(2, 2), O::keep(3, 3)};
        QTest::newRow("uneven run left alone")
            << kept.arg(p(QStringLiteral("alpha beta")) + p(QStringLiteral("gamma delta")))
            << QStringLiteral("Kept first\n\nzeta eta\n\nKept last")
            << QList<O>{O::keep(0, 0), O::remove(1), O::remove(2), O::add(1), O::keep(3, 2)};
        // A heading below the sixth level reads back as a plain paragraph of
        // the same text: equal text is kept, whatever the categories.
        QTest::newRow("equal text, other category")
            << styled(QStringLiteral("H7"), QStringLiteral("Deep")) + p(QStringLiteral("After"))
            << QStringLiteral("%1\n\nAfter") << QList<O>{O::keep(0, 0), O::keep(1, 1)};
    }

    void alignment()
    {
        QFETCH(QString, body);
        QFETCH(QString, markdown);
        QFETCH(QList<WriteOp>, ops);
        const QByteArray original = docx(body);
        const ImportedDocument imported = DocxReader::read(original, QStringLiteral("x"));
        if (markdown.contains(QStringLiteral("%1")))
            markdown = markdown.arg(imported.blocks.first().markdown);
        WriteBackSession session(original, imported, markdown);
        const auto output = session.render();
        QCOMPARE(session.ops(), ops);
        if (std::all_of(ops.begin(), ops.end(), [](const WriteOp &op) { return op.kind == WriteOp::Kind::keep; }))
            QCOMPARE(partsOf(output.data), partsOf(original));
        if (QTest::currentDataTag() == QByteArray("heading relevelled"))
            QVERIFY(documentText(output.data).contains(QStringLiteral("<w:pStyle w:val=\"H2\"/>")));
    }

    void noteMatching_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QList<int>>("counts"); // kept, revised, added, removed notes
        QTest::addColumn<QStringList>("inNotes");
        QTest::addColumn<QStringList>("notInNotes");
        const QString two = noted(QStringLiteral("Alpha"), {1}) + noted(QStringLiteral("Beta"), {2});
        const QString notes = footnote(1, QStringLiteral("First")) + footnote(2, QStringLiteral("Second"));
        QTest::newRow("renumbered reference kept")
            << two << notes << QStringLiteral("Beta[^1]\n\n[^1]: Second") << QList<int>{1, 0, 0, 1}
            << QStringList{"Second"} << QStringList{"First"};
        QTest::newRow("swapped definitions revise both")
            << noted(QStringLiteral("Both"), {1, 2}) << notes
            << QStringLiteral("Both[^1][^2]\n\n[^1]: Second\n\n[^2]: First") << QList<int>{0, 2, 0, 0}
            << QStringList{"First", "Second"} << QStringList();
        QTest::newRow("new note takes the next id")
            << two << notes + footnote(4, QStringLiteral("Unused"))
            << QStringLiteral("Alpha[^1]\n\nBeta[^2]\n\nGamma[^3]\n\n[^1]: First\n\n[^2]: Second\n\n[^3]: Third")
            << QList<int>{2, 0, 1, 0} << QStringList{"Third", "w:id=\"5\"", "Unused"} << QStringList();
        QTest::newRow("moved definition matched by text")
            << two << notes << QStringLiteral("Alpha\n\nBeta[^2] and more[^1]\n\n[^1]: First\n\n[^2]: Second")
            << QList<int>{2, 0, 0, 0} << QStringList{"First", "Second"} << QStringList{"w:id=\"3\""};
    }

    void noteMatching()
    {
        QFETCH(QString, body);
        QFETCH(QString, notes);
        QFETCH(QString, markdown);
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, inNotes);
        QFETCH(QStringList, notInNotes);
        const QByteArray original = docx(body, notes);
        const auto output = written(original, markdown);
        QCOMPARE((QList<int>{output.summary.notesKept, output.summary.notesRevised, output.summary.notesAdded,
                             output.summary.notesRemoved}),
                 counts);
        const QString footnotes = part(output.data, QStringLiteral("word/footnotes.xml"));
        for (const QString &text : inNotes)
            QVERIFY2(footnotes.contains(text), qPrintable(footnotes));
        for (const QString &text : notInNotes)
            QVERIFY2(!footnotes.contains(text), qPrintable(footnotes));
        QVERIFY(footnotes.contains(QStringLiteral("SEPARATOR")));
        const ImportedDocument reread = DocxReader::read(output.data, QStringLiteral("the export"));
        QCOMPARE(text::splitIntoParagraphs(reread.bodyMarkdown).size(), text::splitIntoParagraphs(markdown).size());
    }

    // A new notes part goes where the document's relationship points, gets a
    // content type and a relationship, and never a second entry of one name.
    void newNotesPart_data()
    {
        QTest::addColumn<QString>("rels");
        QTest::addColumn<QString>("expectedPart");
        QTest::addColumn<bool>("relsChanged");
        QTest::newRow("no relationship") << QString() << QStringLiteral("word/footnotes.xml") << true;
        QTest::newRow("relationship elsewhere")
            << QStringLiteral("<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                              "relationships/footnotes\" Target=\"notes/fn.xml\"/>")
            << QStringLiteral("word/notes/fn.xml") << false;
    }

    void newNotesPart()
    {
        QFETCH(QString, rels);
        QFETCH(QString, expectedPart);
        QFETCH(bool, relsChanged);
        const QByteArray original =
            package({{QStringLiteral("[Content_Types].xml"), contentTypes.toUtf8()},
                     {QStringLiteral("word/_rels/document.xml.rels"), relationships(rels)},
                     {QStringLiteral("word/document.xml"), documentXML(p(QStringLiteral("One")))},
                     {QStringLiteral("word/styles.xml"), stylesXML()}});
        const auto output = written(original, QStringLiteral("One[^1]\n\n[^1]: A new note & more."));
        QCOMPARE(output.summary.notesAdded, 1);
        const auto parts = partsOf(output.data);
        QVERIFY2(parts.contains(expectedPart), qPrintable(parts.keys().join(u' ')));
        QCOMPARE(parts.keys().count(expectedPart), 1);
        QCOMPARE(ZipArchive(output.data).entries().size(), parts.size());
        QVERIFY(QString::fromUtf8(parts.value(expectedPart)).contains(QStringLiteral("A new note &amp; more.")));
        QVERIFY(QString::fromUtf8(parts.value(QStringLiteral("[Content_Types].xml")))
                    .contains(QStringLiteral("PartName=\"/%1\"").arg(expectedPart)));
        QCOMPARE(parts.value(QStringLiteral("word/_rels/document.xml.rels")) != relationships(rels), relsChanged);
        if (relsChanged)
            QVERIFY(QString::fromUtf8(parts.value(QStringLiteral("word/_rels/document.xml.rels")))
                        .contains(QStringLiteral("Target=\"footnotes.xml\"")));
    }

    // A document written with a default namespace: the new notes part
    // declares it as the default too, and everything written stays
    // well-formed.
    void defaultNamespaceDocument()
    {
        const QByteArray xml =
            QStringLiteral("<?xml version=\"1.0\"?><document xmlns=\"%1\"><body><p><r><t>Hello there</t>"
                           "</r></p></body></document>")
                .arg(mainNamespace)
                .toUtf8();
        const QByteArray original = package({{QStringLiteral("word/document.xml"), xml}});
        const auto output = written(original, QStringLiteral("Hello there[^1]\n\n[^1]: A note."));
        const QString notes = part(output.data, QStringLiteral("word/footnotes.xml"));
        QVERIFY2(notes.contains(QStringLiteral("<footnotes xmlns=\"%1\">").arg(mainNamespace)), qPrintable(notes));
        QVERIFY(!notes.contains(QStringLiteral("xmlns:=")));
        QVERIFY(documentText(output.data).contains(QStringLiteral("<footnoteReference id=\"1\"/>")));
    }

    // A style id taken from the original is escaped in the attribute it
    // lands in.
    void styleIdsAreEscaped()
    {
        QByteArray styles = stylesXML();
        styles.replace("</w:styles>",
                       "<w:style w:type=\"paragraph\" w:styleId=\"Q&amp;&quot;x\"><w:name w:val=\"Quote\"/>"
                       "</w:style></w:styles>");
        const QByteArray original =
            package({{QStringLiteral("word/document.xml"), documentXML(p(QStringLiteral("One")))},
                     {QStringLiteral("word/styles.xml"), styles}});
        const auto output = written(original, QStringLiteral("One\n\n> Quoted words"));
        QVERIFY(documentText(output.data).contains(QStringLiteral("<w:pStyle w:val=\"Q&amp;&quot;x\"/>")));
    }

    // The quotation indent goes where the paragraph properties' order puts it.
    void quotationIndentInSchemaOrder_data()
    {
        QTest::addColumn<QString>("properties");
        QTest::addColumn<QString>("expected");
        const QString ind = QStringLiteral("<w:ind w:left=\"720\" w:right=\"720\"/>");
        QTest::newRow("before contextual spacing")
            << QStringLiteral("<w:pPr><w:spacing w:after=\"0\"/><w:contextualSpacing/></w:pPr>")
            << QStringLiteral("<w:pPr><w:spacing w:after=\"0\"/>%1<w:contextualSpacing/></w:pPr>").arg(ind);
        QTest::newRow("before justification")
            << QStringLiteral("<w:pPr><w:jc w:val=\"both\"/><w:outlineLvl w:val=\"9\"/></w:pPr>")
            << QStringLiteral("<w:pPr>%1<w:jc w:val=\"both\"/><w:outlineLvl w:val=\"9\"/></w:pPr>").arg(ind);
        QTest::newRow("at the end") << QStringLiteral("<w:pPr><w:spacing w:after=\"0\"/></w:pPr>")
                                    << QStringLiteral("<w:pPr><w:spacing w:after=\"0\"/>%1</w:pPr>").arg(ind);
    }

    void quotationIndentInSchemaOrder()
    {
        QFETCH(QString, properties);
        QFETCH(QString, expected);
        const QByteArray original = docx(p(QStringLiteral("One"), properties));
        const auto output = written(original, QStringLiteral("One\n\n> Quoted words"));
        QVERIFY2(documentText(output.data).contains(expected + QStringLiteral("<w:r><w:t")),
                 qPrintable(documentText(output.data)));
    }

    // An added part that cannot be given a content type is refused.
    void addedPartWithoutContentTypeIsRefused()
    {
        const QByteArray original =
            package({{QStringLiteral("[Content_Types].xml"),
                      QByteArray("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>")},
                     {QStringLiteral("word/document.xml"), documentXML(p(QStringLiteral("One")))}});
        const auto error = writeError(original, QStringLiteral("One[^1]\n\n[^1]: A note."));
        QCOMPARE(error.kind, DocxWriter::WriteError::Kind::invalidOutput);
    }

    void tables_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QList<int>>("counts"); // kept, updated, skipped, added
        QTest::addColumn<QStringList>("inDocument");
        QTest::addColumn<int>("warnings");
        const QString table = QStringLiteral("| a | b |\n| --- | --- |\n| c | %1 |");
        QTest::newRow("unchanged") << table.arg(QStringLiteral("d")) << QList<int>{1, 0, 0, 0} << QStringList() << 0;
        QTest::newRow("one cell")
            << table.arg(QStringLiteral("changed")) << QList<int>{0, 1, 0, 0}
            << QStringList{"<w:tc><w:tcPr><w:tcW w:w=\"100\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t "
                           "xml:space=\"preserve\">changed</w:t></w:r></w:p></w:tc>",
                           "<w:t>c</w:t>"}
            << 0;
        QTest::newRow("row added") << table.arg(QStringLiteral("d")) + QStringLiteral("\n| e | f |")
                                   << QList<int>{0, 0, 1, 0} << QStringList() << 1;
        QTest::newRow("new table") << table.arg(QStringLiteral("d")) +
                QStringLiteral("\n\n| x | y | z |\n| --- | --- | --- |\n| 1 | 2 |")
                                   << QList<int>{1, 0, 0, 1}
                                   << QStringList{"<w:gridCol w:w=\"3120\"/>",
                                                  "<w:tcW w:w=\"3120\" w:type=\"dxa\"/></w:tcPr><w:p></w:p>"}
                                   << 0;
    }

    void tables()
    {
        QFETCH(QString, markdown);
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, inDocument);
        QFETCH(int, warnings);
        const QString cell = QStringLiteral(
            "<w:tc><w:tcPr><w:tcW w:w=\"100\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>%1</w:t></w:r></w:p></w:tc>");
        const QString body = QStringLiteral("<w:tbl><w:tblPr/><w:tr>%1%2</w:tr><w:tr>%3%4</w:tr></w:tbl>")
                                 .arg(cell.arg(QStringLiteral("a")), cell.arg(QStringLiteral("b")),
                                      cell.arg(QStringLiteral("c")), cell.arg(QStringLiteral("d")));
        const QByteArray original = docx(body);
        const auto output = written(original, markdown);
        QCOMPARE((QList<int>{output.summary.tablesKept, output.summary.tablesUpdated, output.summary.tablesSkipped,
                             output.summary.tablesAdded}),
                 counts);
        for (const QString &text : inDocument)
            QVERIFY2(documentText(output.data).contains(text), qPrintable(documentText(output.data)));
        QCOMPARE(output.summary.warnings.size(), warnings);
        if (counts.first() == 1 && counts.at(3) == 0)
            QCOMPARE(partsOf(output.data), partsOf(original));
    }

    // A row deleted with tracked changes is not part of the draft's table:
    // edits to the rows that remain land in their own cells, and the deleted
    // row stays in the file as Word left it.
    void tableWithDeletedRow_data()
    {
        QTest::addColumn<QString>("lastCell");
        QTest::addColumn<QList<int>>("counts"); // kept, updated, skipped
        QTest::newRow("unchanged") << QStringLiteral("d") << QList<int>{1, 0, 0};
        QTest::newRow("last cell edited") << QStringLiteral("changed") << QList<int>{0, 1, 0};
    }

    void tableWithDeletedRow()
    {
        QFETCH(QString, lastCell);
        QFETCH(QList<int>, counts);
        const QString cell = QStringLiteral("<w:tc><w:p><w:r><w:t>%1</w:t></w:r></w:p></w:tc>");
        const QString deleted = QStringLiteral(
            "<w:tr><w:trPr><w:del w:id=\"4\" w:author=\"E\"/></w:trPr><w:tc><w:p><w:del><w:r>"
            "<w:delText>x</w:delText></w:r></w:del></w:p></w:tc><w:tc><w:p><w:del><w:r><w:delText>y</w:delText>"
            "</w:r></w:del></w:p></w:tc></w:tr>");
        const QString body = QStringLiteral("<w:tbl><w:tblPr/><w:tr>%1%2</w:tr>%3<w:tr>%4%5</w:tr></w:tbl>")
                                 .arg(cell.arg(QStringLiteral("a")), cell.arg(QStringLiteral("b")), deleted,
                                      cell.arg(QStringLiteral("c")), cell.arg(QStringLiteral("d")));
        const QByteArray original = docx(body);
        const QString imported = DocxReader::read(original, QStringLiteral("Essay.docx")).bodyMarkdown;
        QCOMPARE(imported, QStringLiteral("| a | b |\n| --- | --- |\n| c | d |"));
        const auto output = written(original, QStringLiteral("| a | b |\n| --- | --- |\n| c | %1 |").arg(lastCell));
        QCOMPARE((QList<int>{output.summary.tablesKept, output.summary.tablesUpdated, output.summary.tablesSkipped}),
                 counts);
        QCOMPARE(output.summary.warnings, QStringList());
        const QString document = documentText(output.data);
        QVERIFY2(document.contains(deleted), qPrintable(document));
        QVERIFY2(document.contains(QStringLiteral(">%1</w:t>").arg(lastCell)), qPrintable(document));
        QVERIFY2(document.contains(QStringLiteral("<w:t>c</w:t>")), qPrintable(document));
    }

    // A new first paragraph takes the page break of the paragraph it now
    // stands before, unless that break is switched off.
    void pageBreakMovesToANewFirstParagraph_data()
    {
        QTest::addColumn<QString>("pageBreak");
        QTest::addColumn<bool>("moves");
        QTest::newRow("plain break") << QStringLiteral("<w:pageBreakBefore/>") << true;
        QTest::newRow("val on") << QStringLiteral("<w:pageBreakBefore w:val=\"1\"/>") << true;
        QTest::newRow("val false") << QStringLiteral("<w:pageBreakBefore w:val=\"false\"/>") << false;
        QTest::newRow("val Off") << QStringLiteral("<w:pageBreakBefore w:val=\"Off\"/>") << false;
    }

    void pageBreakMovesToANewFirstParagraph()
    {
        QFETCH(QString, pageBreak);
        QFETCH(bool, moves);
        const QString first = p(QStringLiteral("Chapter text"),
                                QStringLiteral("<w:pPr>%1<w:spacing w:after=\"0\"/></w:pPr>").arg(pageBreak));
        const QByteArray original = docx(first + p(QStringLiteral("More")));
        const auto output = written(original, QStringLiteral("A new opening line\n\nChapter text\n\nMore"));
        const QString document = documentText(output.data);
        QCOMPARE(output.summary.paragraphsAdded, 1);
        QCOMPARE(output.summary.paragraphsKept, 2);
        if (moves) {
            QVERIFY2(document.contains(QStringLiteral("<w:p><w:pPr>%1<w:spacing w:after=\"0\"/></w:pPr><w:r><w:t "
                                                      "xml:space=\"preserve\">A new opening line")
                                           .arg(pageBreak)),
                     qPrintable(document));
            QVERIFY(document.contains(QStringLiteral(
                "<w:p><w:pPr><w:spacing w:after=\"0\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Chapter text")));
        } else {
            QVERIFY(document.contains(first));
        }
    }

    // A draft stored by an import before literal escapes reads the original
    // as that import did. Its untouched paragraphs, table cells and notes
    // keep every byte, and the file then reads as the original does.
    void draftStoredByAnEarlierImport_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QList<int>>("counts"); // paragraphs kept and revised, tables kept and updated
        QTest::addColumn<int>("changedBlock");
        QTest::addColumn<QString>("changedReading");
        QTest::newRow("untouched") << QString() << QString() << QList<int>{6, 0, 1, 0} << -1 << QString();
        QTest::newRow("one paragraph in its current reading")
            << QStringLiteral("Roses are red") << QStringLiteral("Roses\nare red") << QList<int>{6, 0, 1, 0} << -1
            << QString();
        QTest::newRow("one paragraph edited")
            << QStringLiteral("Last paragraph.") << QStringLiteral("Last paragraph, edited.") << QList<int>{5, 1, 1, 0}
            << 6 << QStringLiteral("Last paragraph, edited.");
        QTest::newRow("one cell edited") << QStringLiteral("| d | e |") << QStringLiteral("| d | e2 |")
                                         << QList<int>{6, 0, 0, 1} << 5
                                         << QStringLiteral("| a\\*b | c |\n| --- | --- |\n| d | e2 |");
    }

    void draftStoredByAnEarlierImport()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QList<int>, counts);
        QFETCH(int, changedBlock);
        QFETCH(QString, changedReading);
        const QByteArray original = markupLookingDocument();
        QCOMPARE(DocxReader::read(original, QStringLiteral("x"), ImportForm::beforeLiteralEscapes).bodyMarkdown,
                 earlierStoredDraft);
        QString draft = earlierStoredDraft;
        if (!from.isEmpty())
            draft.replace(from, to);

        const auto output = DocxWriter::write(original, draft);
        QCOMPARE((QList<int>{output.summary.paragraphsKept, output.summary.paragraphsRevised, output.summary.tablesKept,
                             output.summary.tablesUpdated}),
                 counts);
        QCOMPARE(output.summary.paragraphsAdded + output.summary.paragraphsRemoved, 0);
        QCOMPARE((QList<int>{output.summary.notesKept, output.summary.notesRevised}), (QList<int>{1, 0}));
        const ImportedDocument before = DocxReader::read(original, QStringLiteral("x"));
        const ImportedDocument after = DocxReader::read(output.data, QStringLiteral("the export"));
        if (changedBlock < 0) {
            QCOMPARE(partsOf(output.data), partsOf(original));
            QCOMPARE(after, before);
            return;
        }
        QCOMPARE(after.blocks.size(), before.blocks.size());
        for (qsizetype i = 0; i < before.blocks.size(); ++i)
            QCOMPARE(after.blocks.at(i).markdown, i == changedBlock ? changedReading : before.blocks.at(i).markdown);
        QCOMPARE(after.notes, before.notes);
    }

    // A draft the current import stored is read only as it reads now: an
    // edit that happens to give a paragraph's earlier reading is an edit.
    void currentDraftEditedToTheEarlierReading()
    {
        const QByteArray original =
            docx(QStringLiteral("<w:p><w:r><w:t>Roses</w:t><w:br/><w:t>are red</w:t></w:r></w:p>") +
                 p(QStringLiteral("Multiply 5*3.")));
        QCOMPARE(DocxReader::read(original, QStringLiteral("x")).bodyMarkdown,
                 QStringLiteral("Roses\nare red\n\nMultiply 5\\*3."));
        const auto output = DocxWriter::write(original, QStringLiteral("Roses are red\n\nMultiply 5\\*3."));
        QCOMPARE(output.summary.paragraphsRevised, 1);
        QCOMPARE(output.summary.paragraphsKept, 1);
        QCOMPARE(shownParagraphs(output.data).value(0).text, QStringLiteral("Roses are red"));
    }

    // A warning quotes the paragraph as the writer reads it.
    void warningQuotesTheWritersCharacters()
    {
        const QByteArray original =
            docx(QStringLiteral("<w:p><w:hyperlink w:anchor=\"x\"><w:r><w:t>Multiply 5*3</w:t></w:r></w:hyperlink>"
                                "<w:r><w:t xml:space=\"preserve\"> in C:\\new</w:t></w:r></w:p>"));
        const ImportedDocument imported = DocxReader::read(original, QStringLiteral("x"));
        QCOMPARE(imported.bodyMarkdown, QStringLiteral("Multiply 5\\*3 in C:\\\\new"));
        const auto output = DocxWriter::write(original, imported.bodyMarkdown + QStringLiteral(", edited."));
        QCOMPARE(output.summary.warnings,
                 QStringList{QStringLiteral("\u201CMultiply 5*3 in C:\\new, edited.\u201D was rewritten; its a link "
                                            "became plain text.")});
    }

    // A draft that never came from Word is written into the blank package
    // by the same session.
    // A paragraph the writer edits goes back with the characters it came
    // in with: literal markers stay literal and line breaks stay breaks.
    void editedParagraphKeepsItsCharacters_data()
    {
        QTest::addColumn<QString>("runs");
        QTest::addColumn<QString>("shown");
        const auto run = [](const QString &inner) { return QStringLiteral("<w:r>%1</w:r>").arg(inner); };
        const auto t = [](const QString &text) { return QStringLiteral("<w:t>%1</w:t>").arg(text); };
        QTest::newRow("asterisks between digits") << run(t(QStringLiteral("5*3*2"))) << QStringLiteral("5*3*2");
        QTest::newRow("escaped-looking asterisk") << run(t(QStringLiteral("a\\*b"))) << QStringLiteral("a\\*b");
        QTest::newRow("double asterisks") << run(t(QStringLiteral("**not bold**"))) << QStringLiteral("**not bold**");
        QTest::newRow("backslashes") << run(t(QStringLiteral("C:\\new\\"))) << QStringLiteral("C:\\new\\");
        QTest::newRow("underscores") << run(t(QStringLiteral("_under_ score"))) << QStringLiteral("_under_ score");
        QTest::newRow("reference-looking text") << run(t(QStringLiteral("see [^2]"))) << QStringLiteral("see [^2]");
        QTest::newRow("leading marker") << run(t(QStringLiteral("# 1 and *"))) << QStringLiteral("# 1 and *");
        QTest::newRow("poem lines") << run(t(QStringLiteral("Roses")) + QStringLiteral("<w:br/>") +
                                           t(QStringLiteral("are red")))
                                    << QStringLiteral("Roses\nare red");
        QTest::newRow("address block") << run(t(QStringLiteral("1 Main St")) + QStringLiteral("<w:br/>")) +
                run(t(QStringLiteral("Springfield")))
                                       << QStringLiteral("1 Main St\nSpringfield");
    }

    void editedParagraphKeepsItsCharacters()
    {
        QFETCH(QString, runs);
        QFETCH(QString, shown);
        const QByteArray original =
            docx(QStringLiteral("<w:p>%1</w:p>").arg(runs) + p(QStringLiteral("Second paragraph stays.")));
        const ImportedDocument imported = DocxReader::read(original, QStringLiteral("literal.docx"));
        QStringList paragraphs = text::splitIntoParagraphs(imported.bodyMarkdown);
        QCOMPARE(paragraphs.size(), 2);
        paragraphs[0] += QStringLiteral(" Edited.");
        const auto output = DocxWriter::write(original, paragraphs.join(QStringLiteral("\n\n")));
        QCOMPARE(output.summary.paragraphsRevised, 1);

        const QList<ShownParagraph> written = shownParagraphs(output.data);
        QCOMPARE(written.size(), 2);
        QCOMPARE(written[0].text, shown + QStringLiteral(" Edited."));
        QVERIFY(!written[0].italic);
        QCOMPARE(written[1].text, QStringLiteral("Second paragraph stays."));
        // Read again, the edited paragraph is the same draft text.
        const ImportedDocument reread = DocxReader::read(output.data, QStringLiteral("the export"));
        QCOMPARE(text::splitIntoParagraphs(reread.bodyMarkdown).value(0), paragraphs[0]);
    }

    void freshDocumentThroughTheBlankPackage()
    {
        const auto output = written(
            DocxWriter::blankPackage(),
            QStringLiteral(
                "# A Title\n\nFirst words.[^1]\n\n> Quoted.\n\n| a | b |\n| --- | --- |\n| c | d |\n\n[^1]: A note."));
        QCOMPARE(output.summary.paragraphsAdded, 3);
        QCOMPARE(output.summary.tablesAdded, 1);
        QCOMPARE(output.summary.notesAdded, 1);
        const ImportedDocument reread = DocxReader::read(output.data, QStringLiteral("the export"));
        QCOMPARE(
            reread.bodyMarkdown,
            QStringLiteral(
                "# A Title\n\nFirst words.[^1]\n\nQuoted.\n\n| a | b |\n| --- | --- |\n| c | d |\n\n[^1]: A note."));
        QVERIFY(documentText(output.data).contains(QStringLiteral("<w:pStyle w:val=\"Quote\"/>")));
    }

    // An unchanged draft gives back every part byte for byte.
    void unchangedDraftKeepsEveryPart_data()
    {
        QTest::addColumn<QString>("fixture");
        for (const char *name :
             {"features-libreoffice.docx", "features-pandoc.docx", "sample-libreoffice.docx", "sample-pandoc.docx"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void unchangedDraftKeepsEveryPart()
    {
        QFETCH(QString, fixture);
        const QByteArray original = wordtest::fixture(fixture);
        const ImportedDocument imported = DocxReader::read(original, fixture);
        const auto output = DocxWriter::write(original, imported.bodyMarkdown);
        QCOMPARE(partsOf(output.data), partsOf(original));
        QCOMPARE(ZipArchive(output.data).entries().size(), ZipArchive(original).entries().size());
        QCOMPARE(output.summary.paragraphsRevised + output.summary.paragraphsAdded + output.summary.paragraphsRemoved,
                 0);
        QCOMPARE(output.summary.tablesUpdated + output.summary.notesRevised + output.summary.notesRemoved, 0);
        QVERIFY(output.summary.warnings.isEmpty());
    }

    // Change one paragraph, delete one, add one: every other part keeps its
    // bytes, LibreOffice shows the new text and python-docx reads it.
    void realDocumentRoundTrip_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("LibreOffice") << QStringLiteral("features-libreoffice.docx");
        QTest::newRow("pandoc") << QStringLiteral("features-pandoc.docx");
    }

    void realDocumentRoundTrip()
    {
        QFETCH(QString, fixture);
        const QByteArray original = wordtest::fixture(fixture);
        const ImportedDocument imported = DocxReader::read(original, fixture);
        QStringList paragraphs = text::splitIntoParagraphs(imported.bodyMarkdown);
        // The first prose paragraph changes (its note references stay), the
        // last short paragraph without notes goes, and a new one follows the
        // changed one.
        QList<qsizetype> plain;
        for (qsizetype k = 0; k < paragraphs.size(); ++k) {
            const QString &p = paragraphs.at(k);
            if (DocxMarkdown::isNoteDefinition(p) || p.startsWith(u'#') || p.startsWith(u'|'))
                continue;
            if (plain.isEmpty() ? p.count(u' ') >= 3 : !p.contains(QStringLiteral("[^")))
                plain.append(k);
        }
        QVERIFY(plain.size() >= 3);
        const QString deleted = paragraphs.at(plain.last());
        paragraphs[plain.first()] += QStringLiteral(" Scrivet changed this.");
        paragraphs.removeAt(plain.last());
        paragraphs.insert(plain.first() + 1, QStringLiteral("A new paragraph from Scrivet & friends."));
        const auto output = DocxWriter::write(original, paragraphs.join(QStringLiteral("\n\n")));
        QCOMPARE(output.summary.paragraphsRevised, 1);
        QCOMPARE(output.summary.paragraphsAdded, 1);
        QCOMPARE(output.summary.paragraphsRemoved, 1);

        auto before = partsOf(original);
        auto after = partsOf(output.data);
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (it.key() != u"word/document.xml")
                QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));

        const ImportedDocument reread = DocxReader::read(output.data, QStringLiteral("the export"));
        QVERIFY(reread.bodyMarkdown.contains(QStringLiteral("Scrivet changed this.")));
        QVERIFY(reread.bodyMarkdown.contains(QStringLiteral("A new paragraph from Scrivet & friends.")));
        QVERIFY(!text::splitIntoParagraphs(reread.bodyMarkdown).contains(deleted));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("written.docx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(output.data);
        file.close();
        if (!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty() &&
            QProcess::execute(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import docx")}) == 0) {
            const QString out = runTool(QStringLiteral("python3"),
                                        {QStringLiteral("-c"),
                                         QStringLiteral("import docx,sys\nd=docx.Document(sys.argv[1])\n"
                                                        "print('\\n'.join(p.text for p in d.paragraphs))"),
                                         path});
            QVERIFY2(out.contains(QStringLiteral("Scrivet changed this.")), qPrintable(out));
            QVERIFY(out.contains(QStringLiteral("A new paragraph from Scrivet & friends.")));
        }
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice is not installed");
        runTool(soffice,
                {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                 QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt:Text"),
                 QStringLiteral("--outdir"), dir.path(), path});
        QFile text(dir.filePath(QStringLiteral("written.txt")));
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QString converted = QString::fromUtf8(text.readAll());
        QVERIFY2(converted.contains(QStringLiteral("Scrivet changed this.")), qPrintable(converted));
        QVERIFY(converted.contains(QStringLiteral("A new paragraph from Scrivet & friends.")));
        QVERIFY(!converted.contains(deleted.left(40)) || deleted.left(40).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWriteBack)
#include "tst_write_back.moc"
