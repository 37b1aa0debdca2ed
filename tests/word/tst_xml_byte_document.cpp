/*
 * Checks that the XML reader reports where elements begin and end in the original bytes, and that
 * edits recorded against those offsets change just the ranges they name. Most tests are tables: a
 * slot ending in _data lists inputs and expected results, and the slot of the same name without
 * that ending runs once for each row. The last test joins the pieces: it finds a text element in a
 * package, replaces its content, writes the package again and reads the text back. Offsets count
 * bytes, not characters, so the expected numbers must be counted again whenever a literal changes.
 */
#include "word/xml/XMLByteDocument.h"
#include "word/xml/XMLByteEditor.h"
#include "word/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace scrivet;
using Edits = std::function<void(XMLByteEditor &)>;

namespace {

// "name(parent) start:startTagEnd:contentEnd:end" for every element.
QString outline(const XMLByteDocument &document)
{
    QStringList parts;
    for (const auto &e : document.elements()) {
        // The parent is an index into elements(), so b(0) hangs under the first element, while a
        // dash marks a top-level one. One arg() call fills all six places together, so a percent
        // sign in a name is not taken for another place.
        parts.append(QStringLiteral("%1(%2) %3:%4:%5:%6")
                         .arg(e.name, e.parent ? QString::number(*e.parent) : QStringLiteral("-"),
                              QString::number(e.start), QString::number(e.startTagEnd), QString::number(e.contentEnd),
                              QString::number(e.end)));
    }
    return parts.join(QStringLiteral(" | "));
}

std::optional<qsizetype> malformedAt(const QByteArray &bytes)
{
    try {
        // The constructor does the parsing, so building the object is the whole check and the
        // document is thrown away. Other exception types pass through and fail the test.
        XMLByteDocument document(bytes);
    } catch (const XMLByteDocument::ParseError &error) {
        return error.offset();
    }
    return std::nullopt;
}

// Keeps the order of the indices, so comparing the result checks document order as well as which
// elements were found.
QStringList names(const XMLByteDocument &document, const QList<qsizetype> &indices)
{
    QStringList found;
    for (const qsizetype i : indices)
        found.append(document.elements()[std::size_t(i)].name);
    return found;
}

} // namespace

class TestXmlByteDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsing_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("expected");
        // Names of end tags are not matched: </c> at 6 closes b, giving b content 6 to 6 and end
        // 10, and </a> then closes a at 14.
        QTest::newRow("end tag closes whatever is open")
            << QByteArray("<a><b></c></a>") << "a(-) 0:3:10:14 | b(0) 3:6:6:10";
        // The > at 13 sits inside quotes and must not end the tag. A self-closing element has no
        // content, so its last three offsets are all 18, just past the tag.
        QTest::newRow("quoted > inside a self-closing tag") << QByteArray("<w:x w:val='a>b'/>") << "w:x(-) 0:18:18:18";
        // The declaration takes 21 bytes and the comment 12, so a starts at 33. The tags inside
        // the comment, character data and processing instruction must not show up as elements.
        QTest::newRow("declarations, comments and character data skipped")
            << QByteArray("<?xml version=\"1.0\"?><!-- <x> --><a><![CDATA[<b></b>]]><?pi <c>?></a>")
            << "a(-) 33:36:65:69";
        QTest::newRow("text is not examined") << QByteArray("<w:t>a&gt;b</w:t>") << "w:t(-) 0:5:11:17";
        QTest::newRow("attributes with white space") << QByteArray("<a\n x=\"1\"\t/>") << "a(-) 0:12:12:12";
        QTest::newRow("later top-level elements are kept")
            << QByteArray("<a/><b></b>") << "a(-) 0:4:4:4 | b(-) 4:7:7:11";
    }

    void parsing()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, expected);
        const XMLByteDocument document(xml);
        QCOMPARE(outline(document), expected);
        // Every row starts its first element before any other, so the root is index 0 even where a
        // second top-level element follows.
        QCOMPARE(document.root(), std::optional<qsizetype>(0));
        QCOMPARE(document.bytes(), xml);
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<qsizetype>("offset");
        // Input without any element is an error reported at the end of the input: 0 for no bytes,
        // 5 for the five letters of the next row.
        QTest::newRow("empty") << QByteArray() << qsizetype(0);
        QTest::newRow("text only") << QByteArray("plain") << qsizetype(5);
        QTest::newRow("unclosed start tag") << QByteArray("<a>") << qsizetype(3);
        // An end tag needs something open, whatever its name. The offset is that of its own <, so
        // 0 here and 7 in the next row, where a has already been closed.
        QTest::newRow("begins with an end tag") << QByteArray("</a><a/>") << qsizetype(0);
        QTest::newRow("end tag with nothing open") << QByteArray("<a></a></b>") << qsizetype(7);
        // For a construct with no terminator the offset lies just after its opening mark: 4 after
        // <!--, 9 after <![CDATA[, 2 after <? and, for the end tag starting at 3, 5 after </.
        QTest::newRow("unterminated comment") << QByteArray("<!-- <a/>") << qsizetype(4);
        QTest::newRow("unterminated character data") << QByteArray("<![CDATA[<a/>") << qsizetype(9);
        QTest::newRow("unterminated processing instruction") << QByteArray("<?xml <a/>") << qsizetype(2);
        QTest::newRow("unterminated end tag") << QByteArray("<a></a") << qsizetype(5);
        // A start tag that cannot be completed is reported at its <, here 3. The next two rows
        // follow the same rule with offset 0.
        QTest::newRow("name runs to the end") << QByteArray("<a><b") << qsizetype(3);
        QTest::newRow("empty name") << QByteArray("< a/>") << qsizetype(0);
        QTest::newRow("quote never closed") << QByteArray("<a b='>") << qsizetype(0);
        // Such a declaration is refused where it begins, both before the root and inside an
        // element, so the reference to e in this row never gets as far as being expanded.
        QTest::newRow("document type with entities")
            << QByteArray("<!DOCTYPE a [<!ENTITY e \"xx\">]><a>&e;</a>") << qsizetype(0);
        QTest::newRow("entity declaration inside an element") << QByteArray("<a><!ENTITY e \"x\"></a>") << qsizetype(3);
    }

    void malformed()
    {
        QFETCH(QByteArray, xml);
        QFETCH(qsizetype, offset);
        QCOMPARE(malformedAt(xml), std::optional(offset));
    }

    void attributes_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("localName");
        QTest::addColumn<QString>("expected"); // "<none>" when absent
        // The w: attribute wins although the plain one comes first, so the lookup cannot simply
        // stop at the first matching local name.
        QTest::newRow("w: prefix preferred") << QByteArray("<w:x val=\"plain\" w:val=\"word\"/>") << "val"
                                             << "word";
        QTest::newRow("other prefix") << QByteArray("<w:x r:id=\"rId4\"/>") << "id"
                                      << "rId4";
        QTest::newRow("unprefixed") << QByteArray("<x id='7'/>") << "id"
                                    << "7";
        QTest::newRow("entities decoded") << QByteArray("<x t=\"a &amp; b &#x41;\"/>") << "t"
                                          << "a & b A";
        // Repeated attributes are not an error here; the last value replaces the earlier one.
        QTest::newRow("later duplicate wins") << QByteArray("<x a=\"1\" a=\"2\"/>") << "a"
                                              << "2";
        QTest::newRow("quotes of the other kind inside") << QByteArray("<x a='say \"hi\"'/>") << "a"
                                                         << "say \"hi\"";
        QTest::newRow("name without value skipped") << QByteArray("<x checked b=\"2\"/>") << "b"
                                                    << "2";
        // Scanning ends at a=1, so b is not found even though it is well formed. Compare the row
        // above, where a bare name is passed over and the scan goes on.
        QTest::newRow("unquoted value stops the scan") << QByteArray("<x a=1 b=\"2\"/>") << "b"
                                                       << "<none>";
        QTest::newRow("missing") << QByteArray("<x a=\"1\"/>") << "b"
                                 << "<none>";
        // The part after the colon must match whole: vals starts with val but is a different name.
        QTest::newRow("local name is not a suffix match") << QByteArray("<x w:vals=\"1\"/>") << "val"
                                                          << "<none>";
    }

    void attributes()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, localName);
        QFETCH(QString, expected);
        const XMLByteDocument document(xml);
        // The marker text keeps a missing attribute apart from one that is present with an empty
        // value.
        QCOMPARE(document.attributeValue(localName, 0).value_or(QStringLiteral("<none>")), expected);
    }

    void attributeTable()
    {
        const XMLByteDocument document("<w:p w:rsidR=\"00A1\" xml:space='preserve'><w:r/></w:p>");
        // The table is keyed by the full name with its prefix, unlike attributeValue, which takes
        // the local name.
        const QHash<QString, QString> expected{{"w:rsidR", "00A1"}, {"xml:space", "preserve"}};
        QCOMPARE(document.attributes(0), expected);
        QVERIFY(document.attributes(1).isEmpty());
    }

    void queries()
    {
        const XMLByteDocument document(
            "<w:body><w:p><w:pPr><w:rPr/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r>"
            "<w:del><w:r><w:delText>x</w:delText></w:r></w:del><w:moveFrom><w:r/></w:moveFrom>"
            "<w:ins><w:r><w:t>b</w:t></w:r></w:ins></w:p><w:p/></w:body>");
        const qsizetype body = *document.root();
        QCOMPARE(names(document, document.childElements(body)), QStringList({"w:p", "w:p"}));
        const qsizetype paragraph = *document.firstChild(body, u"p");
        // Queries take local names, so the prefixed form finds nothing.
        QCOMPARE(document.firstChild(body, u"w:p"), std::nullopt);
        // The paragraph holds four runs at different depths, but the ones in w:del, w:moveFrom and
        // w:ins are not direct children, which leaves one.
        QCOMPARE(names(document, document.childElements(paragraph, u"r")), QStringList({"w:r"}));
        QCOMPARE(names(document, document.descendants(paragraph)),
                 QStringList({"w:pPr", "w:rPr", "w:r", "w:rPr", "w:b", "w:t", "w:del", "w:r", "w:delText", "w:moveFrom",
                              "w:r", "w:ins", "w:r", "w:t"}));
        // Leaves out the property elements, w:del and w:moveFrom together with everything below
        // them, so w:b goes with its w:rPr. Inserted text stays, as w:ins is still in the list.
        QCOMPARE(names(document, document.contentDescendants(paragraph)),
                 QStringList({"w:r", "w:t", "w:ins", "w:r", "w:t"}));
        // Skips just the given local names and their subtrees. Properties and w:moveFrom therefore
        // come back, unlike in the query above.
        QCOMPARE(names(document, document.descendantsSkipping(paragraph, {"ins", "del"})),
                 QStringList({"w:pPr", "w:rPr", "w:r", "w:rPr", "w:b", "w:t", "w:moveFrom", "w:r"}));
    }

    // Nesting as deep as a hostile part likes does not exhaust the stack.
    void deepNesting()
    {
        const int depth = 200000;
        const XMLByteDocument document(QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth));
        // Each element is the sole child of the one before it, so the root has 199999 descendants.
        // Both parsing and the walk must manage this depth without one call per level.
        QCOMPARE(document.descendants(0).size(), depth - 1);
    }

    void decoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("no ampersand") << "plain"
                                      << "plain";
        QTest::newRow("the five names") << "&amp;&lt;&gt;&quot;&apos;"
                                        << "&<>\"'";
        // The & produced by the first reference must not join the following lt; to form a new one.
        // Decoding twice would wrongly give <.
        QTest::newRow("one pass only") << "&amp;lt;"
                                       << "&lt;";
        QTest::newRow("decimal") << "&#65;"
                                 << "A";
        QTest::newRow("hexadecimal") << "&#x41;&#X41;"
                                     << "AA";
        // This code point takes two UTF-16 units in a QString, so the decoder must produce a
        // surrogate pair.
        QTest::newRow("outside the BMP") << "&#x1F600;" << QStringLiteral("\U0001F600");
        // A number that names no valid character leaves the reference as it was written, with
        // nothing dropped or replaced. The same holds for the rows below it that are not
        // references.
        QTest::newRow("surrogate") << "&#xD800;"
                                   << "&#xD800;";
        QTest::newRow("beyond Unicode") << "&#x110000;"
                                        << "&#x110000;";
        QTest::newRow("unknown name") << "&nbsp;"
                                      << "&nbsp;";
        QTest::newRow("space after the ampersand") << "& amp;"
                                                   << "& amp;";
        QTest::newRow("name of ten characters") << "&abcdefghij;"
                                                << "&abcdefghij;";
        QTest::newRow("empty digits") << "&#;&#x;"
                                      << "&#;&#x;";
        // A general number parser would accept the plus sign and return A, so the digits have to
        // be checked separately.
        QTest::newRow("signed digits") << "&#+65;"
                                       << "&#+65;";
        QTest::newRow("no semicolon") << "a & b"
                                      << "a & b";
        // The first & starts no reference and is copied alone; decoding resumes at the very next
        // character and still finds the second one.
        QTest::newRow("literal then reference") << "&&amp;"
                                                << "&&";
    }

    void decoding()
    {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(XMLByteDocument::decodeEntities(text), decoded);
    }

    void escaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        // Double quotes are escaped but apostrophes are kept, so escaped text fits an attribute
        // value only between double quotes.
        QTest::newRow("markup characters") << "a & b < c > \"d\" 'e'"
                                           << "a &amp; b &lt; c &gt; &quot;d&quot; 'e'";
        QTest::newRow("tab and line breaks kept") << "a\tb\nc\rd"
                                                  << "a\tb\nc\rd";
        // The length of 7 is needed because the text holds a NUL, where a C string would end. The
        // literal is split before c because c is a hex digit and would otherwise become part of
        // \x1F.
        QTest::newRow("controls XML forbids dropped") << QString::fromUtf8("a\0b\x01\x0B\x1F"
                                                                           "c",
                                                                           7)
                                                      << "abc";
        QTest::newRow("noncharacters dropped") << QStringLiteral("a\uFFFEb\uFFFF") << "ab";
        // Half a surrogate pair has no character of its own and cannot be encoded as UTF-8. The
        // next row shows that complete pairs are kept.
        QTest::newRow("lone surrogates dropped") << (QString(u'a') + QChar(0xD800) + u'b' + QChar(0xDC00)) << "ab";
        QTest::newRow("pairs kept") << QStringLiteral("\U0001F600") << QStringLiteral("\U0001F600");
    }

    void escaping()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(XMLByteDocument::escapeText(text), escaped);
    }

    void editing_data()
    {
        // The column holds functions, so a row can record any series of edits. They run later, in
        // editing(), on a new editor.
        QTest::addColumn<Edits>("record");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("nothing") << Edits([](XMLByteEditor &) {}) << QByteArray("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        // Insertions at 10 go ahead of the replacement that starts there, though it was recorded
        // first, and keep their own order. The range 10 to 20 removes A to J, and K follows.
        QTest::newRow("insertions before the replacement at one offset") << Edits([](XMLByteEditor &e) {
            e.replace({10, 20}, "[R]");
            e.insert(10, "[I1]");
            e.insert(10, "[I2]");
        }) << QByteArray("0123456789[I1][I2][R]KLMNOPQRSTUVWXYZ");
        // The two ranges together remove 5 to 20, each byte once, and both texts are written one
        // after the other where the first range began.
        QTest::newRow("overlapping replacements in recorded order") << Edits([](XMLByteEditor &e) {
            e.replace({5, 15}, "[A]");
            e.replace({10, 20}, "[B]");
        }) << QByteArray("01234[A][B]KLMNOPQRSTUVWXYZ");
        QTest::newRow("recorded out of order") << Edits([](XMLByteEditor &e) {
            e.replace({30, 31}, "u");
            e.replace({0, 1}, "z");
        }) << QByteArray("z123456789ABCDEFGHIJKLMNOPQRSTuVWXYZ");
        QTest::newRow("deletion and insertion at the end") << Edits([](XMLByteEditor &e) {
            e.replace({1, 35}, {});
            e.insert(36, "!");
        }) << QByteArray("0Z!");
        // -5 becomes 0 and 99 becomes 36, the length of the input. The reversed range 20 to 10
        // removes nothing and puts its text at 20, just before K.
        QTest::newRow("ranges outside the bytes are clamped") << Edits([](XMLByteEditor &e) {
            e.replace({-5, 2}, "<");
            e.replace({34, 99}, ">");
            e.replace({20, 10}, "|");
        }) << QByteArray("<23456789ABCDEFGHIJ|KLMNOPQRSTUVWX>");
    }

    void editing()
    {
        QFETCH(Edits, record);
        QFETCH(QByteArray, expected);
        XMLByteEditor editor;
        record(editor);
        const QByteArray original("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        QCOMPARE(editor.apply(original), expected);
        QCOMPARE(editor.apply(original), expected); // applying does not consume the edits
    }

    // Rewriting one run of a real package changes those bytes and nothing
    // else: every other entry keeps its stored payload.
    void editingAPackage()
    {
        QFile file(qEnvironmentVariable("SCRIVET_TEST_FIXTURES") + QStringLiteral("/samples/sample-libreoffice.docx"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const ZipArchive original(file.readAll());
        const QByteArray xml = *original.entryDataNamed("word/document.xml");
        const XMLByteDocument document(xml);
        const auto &elements = document.elements();
        const auto text = std::find_if(elements.begin(), elements.end(),
                                       [](const auto &e) { return XMLByteDocument::localName(e.name) == u"t"; });
        QVERIFY(text != elements.end());
        XMLByteEditor editor;
        // The range covers the content alone, so the tags stay. Without escaping, <Notes> would be
        // read back as an element and shift the indices used further down.
        editor.replace({text->startTagEnd, text->contentEnd},
                       XMLByteDocument::escapeText(u"Evening <Notes> & more").toUtf8());
        const QByteArray edited = editor.apply(xml);
        QCOMPARE(edited.left(text->startTagEnd), xml.left(text->startTagEnd));
        // The new text may differ in length, so the untouched tail is measured from the end of
        // both arrays.
        QCOMPARE(edited.mid(edited.size() - (xml.size() - text->contentEnd)), xml.mid(text->contentEnd));

        QList<ZipArchive::WritableEntry> entries;
        for (const auto &entry : original.entries()) {
            // The edited part is given as plain data to be deflated; the others carry their stored
            // form through copiedEntry and are not compressed again.
            entries.append(entry.name == "word/document.xml"
                               ? ZipArchive::WritableEntry{entry.name, edited, true, std::nullopt}
                               : original.copiedEntry(entry));
        }
        const ZipArchive rewritten(ZipArchive::write(entries));
        for (int i = 0; i < original.entries().size(); ++i) {
            const auto &entry = original.entries()[i];
            if (entry.name == "word/document.xml")
                continue;
            QCOMPARE(rewritten.copiedEntry(rewritten.entries()[i]).copied, original.copiedEntry(entry).copied);
        }
        const XMLByteDocument reread(*rewritten.entryDataNamed("word/document.xml"));
        // The escaped text adds no elements, so the same index still finds the edited element. Its
        // offsets must come from the new document, since the old contentEnd no longer applies.
        const auto &t = reread.elements()[std::size_t(text - elements.begin())];
        QCOMPARE(XMLByteDocument::decodeEntities(
                     QString::fromUtf8(reread.bytes().mid(t.startTagEnd, t.contentEnd - t.startTagEnd))),
                 QStringLiteral("Evening <Notes> & more"));
    }
};

QTEST_GUILESS_MAIN(TestXmlByteDocument)
#include "tst_xml_byte_document.moc"
