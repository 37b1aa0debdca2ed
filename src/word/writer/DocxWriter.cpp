/*
 * Writes the XML parts of an empty Word document and packs them into a .docx, which is a ZIP
 * archive. Each part has a function here that writes it through WordXmlWriter, and a public
 * accessor that builds it on first use and keeps the text. blankPackage() gathers the seven texts
 * under their archive names. The parts depend on one another: content types and relationships
 * repeat the file names, settings repeat the ids of the footnotes, and styles refer to each other
 * by id, so a change to one of these must be made in each place.
 */
#include "word/writer/DocxWriter.h"

#include "word/writer/WordXmlWriter.h"
#include "word/zip/ZipArchive.h"

namespace scrivet {

namespace {

// XML readers match elements by this exact address, not by the w: prefix, so it must not be
// altered.
const QString mainNamespace = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString relationshipsNamespace = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
// Used in two ways: with a slash and a suffix as the Type of a relationship, and by itself as the
// namespace bound to r: in the document.
const QString relationshipTypes = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

using Attributes = WordXmlWriter::Attributes;

// The single w:val attribute, the form in which many WordprocessingML properties carry their
// setting.
Attributes value(const QString &v)
{
    return {{QStringLiteral("w:val"), v}};
}

// Adds one link to a relationships part. The type is a short suffix: "styles" becomes the shared
// address followed by "/styles". The target is relative to the folder of the part that owns the
// links, hence "word/document.xml" from the package but plain "styles.xml" from the document.
void relationship(WordXmlWriter &xml, const QString &id, const QString &type, const QString &target)
{
    xml.empty(u"Relationship",
              {{QStringLiteral("Id"), id},
               {QStringLiteral("Type"), relationshipTypes + u'/' + type},
               {QStringLiteral("Target"), target}});
}

// Tells a reader what each part is. A Default goes by file extension and an Override by part name,
// and the Override wins. Without the overrides the Word parts would count as plain application/xml
// and the main document would not be recognised.
QString contentTypes()
{
    WordXmlWriter xml;
    xml.open(
        u"Types",
        {{QStringLiteral("xmlns"), QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types")}});
    xml.empty(
        u"Default",
        {{QStringLiteral("Extension"), QStringLiteral("rels")},
         {QStringLiteral("ContentType"), QStringLiteral("application/vnd.openxmlformats-package.relationships+xml")}});
    xml.empty(u"Default",
              {{QStringLiteral("Extension"), QStringLiteral("xml")},
               {QStringLiteral("ContentType"), QStringLiteral("application/xml")}});
    const QString wordML = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.");
    // Part names start with a slash here, unlike the archive's entry names. A further Word part
    // needs a row in this list, a relationship and an entry in blankPackage().
    for (const auto &[part, type] :
         QList<std::pair<QString, QString>>{{QStringLiteral("/word/document.xml"), QStringLiteral("document.main+xml")},
                                            {QStringLiteral("/word/styles.xml"), QStringLiteral("styles+xml")},
                                            {QStringLiteral("/word/settings.xml"), QStringLiteral("settings+xml")},
                                            {QStringLiteral("/word/footnotes.xml"), QStringLiteral("footnotes+xml")}})
        xml.empty(u"Override", {{QStringLiteral("PartName"), part}, {QStringLiteral("ContentType"), wordML + type}});
    xml.close(u"Types");
    return xml.result();
}

QString packageRelationships()
{
    WordXmlWriter xml;
    xml.open(u"Relationships", {{QStringLiteral("xmlns"), relationshipsNamespace}});
    // A reader finds the main document by following this link from the package root, not by its
    // file name.
    relationship(xml, QStringLiteral("rId1"), QStringLiteral("officeDocument"), QStringLiteral("word/document.xml"));
    xml.close(u"Relationships");
    return xml.result();
}

// Ids need to be unique only within one relationships part, so rId1 here doesn't clash with rId1
// of the package. The blank document cites none of these ids, as styles, settings and footnotes
// are found by their type.
QString documentRelationships()
{
    WordXmlWriter xml;
    xml.open(u"Relationships", {{QStringLiteral("xmlns"), relationshipsNamespace}});
    relationship(xml, QStringLiteral("rId1"), QStringLiteral("styles"), QStringLiteral("styles.xml"));
    relationship(xml, QStringLiteral("rId2"), QStringLiteral("settings"), QStringLiteral("settings.xml"));
    relationship(xml, QStringLiteral("rId3"), QStringLiteral("footnotes"), QStringLiteral("footnotes.xml"));
    xml.close(u"Relationships");
    return xml.result();
}

QString document()
{
    WordXmlWriter xml;
    xml.open(u"w:document",
             {{QStringLiteral("xmlns:w"), mainNamespace}, {QStringLiteral("xmlns:r"), relationshipTypes}});
    xml.open(u"w:body");
    // The section properties must be the last child of the body, so paragraphs added to this blank
    // text belong before them.
    xml.open(u"w:sectPr");
    // Page sizes are in twentieths of a point, 1440 to the inch: 12240 by 15840 is 8.5 by 11
    // inches, US Letter.
    xml.empty(u"w:pgSz",
              {{QStringLiteral("w:w"), QStringLiteral("12240")}, {QStringLiteral("w:h"), QStringLiteral("15840")}});
    // Margins of 1440 are one inch each, which leaves 12240 - 2880 = 9360, or 6.5 inches, for the
    // text. Header and footer sit half an inch from the page edge.
    xml.empty(u"w:pgMar",
              {{QStringLiteral("w:top"), QStringLiteral("1440")},
               {QStringLiteral("w:right"), QStringLiteral("1440")},
               {QStringLiteral("w:bottom"), QStringLiteral("1440")},
               {QStringLiteral("w:left"), QStringLiteral("1440")},
               {QStringLiteral("w:header"), QStringLiteral("720")},
               {QStringLiteral("w:footer"), QStringLiteral("720")},
               {QStringLiteral("w:gutter"), QStringLiteral("0")}});
    xml.close(u"w:sectPr");
    xml.close(u"w:body");
    xml.close(u"w:document");
    return xml.result();
}

QString settings()
{
    WordXmlWriter xml;
    xml.open(u"w:settings", {{QStringLiteral("xmlns:w"), mainNamespace}});
    // Names the two special footnotes by id. The ids must match those that footnotes() writes. The
    // schema also wants this element before w:compat.
    xml.open(u"w:footnotePr");
    xml.empty(u"w:footnote", {{QStringLiteral("w:id"), QStringLiteral("-1")}});
    xml.empty(u"w:footnote", {{QStringLiteral("w:id"), QStringLiteral("0")}});
    xml.close(u"w:footnotePr");
    xml.open(u"w:compat");
    // Without this setting Word takes the file for one from an older release and opens it in
    // Compatibility Mode.
    xml.empty(u"w:compatSetting",
              {{QStringLiteral("w:name"), QStringLiteral("compatibilityMode")},
               {QStringLiteral("w:uri"), QStringLiteral("http://schemas.microsoft.com/office/word")},
               {QStringLiteral("w:val"), QStringLiteral("15")}});
    xml.close(u"w:compat");
    xml.close(u"w:settings");
    return xml.result();
}

// Writes one special footnote, whose only content is the element named by mark: the line that Word
// draws between text and notes.
void separatorNote(WordXmlWriter &xml, const QString &type, const QString &id, QStringView mark)
{
    xml.open(u"w:footnote", {{QStringLiteral("w:type"), type}, {QStringLiteral("w:id"), id}});
    xml.open(u"w:p");
    xml.open(u"w:pPr");
    // Overrides the document defaults, which would add space after the line and spread it. With
    // the rule "auto", 240 means single spacing.
    xml.empty(u"w:spacing",
              {{QStringLiteral("w:after"), QStringLiteral("0")},
               {QStringLiteral("w:line"), QStringLiteral("240")},
               {QStringLiteral("w:lineRule"), QStringLiteral("auto")}});
    xml.close(u"w:pPr");
    xml.open(u"w:r");
    xml.empty(mark);
    xml.close(u"w:r");
    xml.close(u"w:p");
    xml.close(u"w:footnote");
}

// The separators take the ids -1 and 0, which leaves 1 and up for real notes.
QString footnotes()
{
    WordXmlWriter xml;
    xml.open(u"w:footnotes", {{QStringLiteral("xmlns:w"), mainNamespace}});
    separatorNote(xml, QStringLiteral("separator"), QStringLiteral("-1"), u"w:separator");
    separatorNote(xml, QStringLiteral("continuationSeparator"), QStringLiteral("0"), u"w:continuationSeparator");
    xml.close(u"w:footnotes");
    return xml.result();
}

// One style of the blank style sheet: children in the order name, basedOn,
// next, qFormat, pPr, rPr; the properties are written by the callbacks.
struct StyleSpec {
    QString type;
    bool isDefault = false;
    // The id is what basedOn, next and the document's own text refer to. The name is what Word
    // matches against its built-in styles, which is why "heading 1" is in lower case beside the id
    // "Heading1".
    QString id;
    QString name;
    QString basedOn;
    QString next;
    bool quickFormat = false;
    // An empty callback leaves out the whole w:pPr, and likewise w:rPr for run.
    std::function<void(WordXmlWriter &)> paragraph;
    std::function<void(WordXmlWriter &)> run;
};

// Writes the children in the sequence that the schema fixes for w:style, so a new property has to
// go in at its proper place. Empty strings and unset callbacks write no element.
void writeStyle(WordXmlWriter &xml, const StyleSpec &style)
{
    Attributes attributes{{QStringLiteral("w:type"), style.type}};
    if (style.isDefault)
        attributes.append({QStringLiteral("w:default"), QStringLiteral("1")});
    attributes.append({QStringLiteral("w:styleId"), style.id});
    xml.open(u"w:style", attributes);
    xml.empty(u"w:name", value(style.name));
    if (!style.basedOn.isEmpty())
        xml.empty(u"w:basedOn", value(style.basedOn));
    if (!style.next.isEmpty())
        xml.empty(u"w:next", value(style.next));
    if (style.quickFormat)
        xml.empty(u"w:qFormat");
    if (style.paragraph) {
        xml.open(u"w:pPr");
        style.paragraph(xml);
        xml.close(u"w:pPr");
    }
    if (style.run) {
        xml.open(u"w:rPr");
        style.run(xml);
        xml.close(u"w:rPr");
    }
    xml.close(u"w:style");
}

// Returns a callback that writes the plain elements first and then those with a w:val. It captures
// copies, so it may outlive the arguments. Bold with a size of 32 comes out as w:b, w:bCs, w:sz,
// w:szCs, which is the order the schema expects.
std::function<void(WordXmlWriter &)> emptyElements(const QList<QString> &names,
                                                   const QList<std::pair<QString, QString>> &sized = {})
{
    return [names, sized](WordXmlWriter &xml) {
        for (const QString &name : names)
            xml.empty(name);
        for (const auto &[name, v] : sized)
            xml.empty(name, value(v));
    };
}

// Spacing is in twentieths of a point, so 240 before and 120 after are 12 and 6 points. The
// outline level counts from zero: heading 1 passes "0". w:keepNext stops a page break from parting
// the heading from the paragraph after it.
std::function<void(WordXmlWriter &)> headingParagraph(const QString &before, const QString &after, const QString &level)
{
    return [=](WordXmlWriter &xml) {
        xml.empty(u"w:keepNext");
        xml.empty(u"w:spacing", {{QStringLiteral("w:before"), before}, {QStringLiteral("w:after"), after}});
        xml.empty(u"w:outlineLvl", value(level));
    };
}

QString styles()
{
    WordXmlWriter xml;
    xml.open(u"w:styles", {{QStringLiteral("xmlns:w"), mainNamespace}});
    // The defaults lie beneath every style, so Normal can go without properties of its own and the
    // other styles state only what differs.
    xml.open(u"w:docDefaults");
    xml.open(u"w:rPrDefault");
    xml.open(u"w:rPr");
    const QString times = QStringLiteral("Times New Roman");
    xml.empty(u"w:rFonts",
              {{QStringLiteral("w:ascii"), times},
               {QStringLiteral("w:hAnsi"), times},
               {QStringLiteral("w:eastAsia"), times},
               {QStringLiteral("w:cs"), times}});
    // Font sizes are in half points: 24 is 12 points. w:szCs sets the same size for complex
    // scripts such as Arabic, which don't read w:sz.
    xml.empty(u"w:sz", value(QStringLiteral("24")));
    xml.empty(u"w:szCs", value(QStringLiteral("24")));
    xml.empty(u"w:lang", value(QStringLiteral("en-US")));
    xml.close(u"w:rPr");
    xml.close(u"w:rPrDefault");
    xml.open(u"w:pPrDefault");
    xml.open(u"w:pPr");
    // 160 is 8 points after each paragraph. With the rule "auto" the line value counts 240ths of a
    // line, so 276 is 1.15 lines.
    xml.empty(u"w:spacing",
              {{QStringLiteral("w:after"), QStringLiteral("160")},
               {QStringLiteral("w:line"), QStringLiteral("276")},
               {QStringLiteral("w:lineRule"), QStringLiteral("auto")}});
    xml.close(u"w:pPr");
    xml.close(u"w:pPrDefault");
    xml.close(u"w:docDefaults");

    const QString paragraph = QStringLiteral("paragraph");
    const QString normal = QStringLiteral("Normal");
    const QList<QString> bold{QStringLiteral("w:b"), QStringLiteral("w:bCs")};
    // The rows are filled by position: type, default, id, name, basedOn, next, quick format,
    // paragraph, run. Reordering the fields of StyleSpec would shift the values. With next set to
    // Normal, pressing Enter after a title or heading goes on in body text.
    const QList<StyleSpec> specs{
        {paragraph, true, normal, normal, {}, {}, true, {}, {}},
        {paragraph, false, QStringLiteral("Title"), QStringLiteral("Title"), normal, normal, true,
         [](WordXmlWriter &xml) {
             xml.empty(u"w:jc", value(QStringLiteral("center")));
             xml.empty(u"w:spacing", {{QStringLiteral("w:after"), QStringLiteral("240")}});
         },
         emptyElements(
             bold, {{QStringLiteral("w:sz"), QStringLiteral("32")}, {QStringLiteral("w:szCs"), QStringLiteral("32")}})},
        {paragraph, false, QStringLiteral("Heading1"), QStringLiteral("heading 1"), normal, normal, true,
         headingParagraph(QStringLiteral("240"), QStringLiteral("120"), QStringLiteral("0")),
         emptyElements(
             bold, {{QStringLiteral("w:sz"), QStringLiteral("26")}, {QStringLiteral("w:szCs"), QStringLiteral("26")}})},
        {paragraph, false, QStringLiteral("Heading2"), QStringLiteral("heading 2"), normal, normal, true,
         headingParagraph(QStringLiteral("200"), QStringLiteral("80"), QStringLiteral("1")), emptyElements(bold)},
        {paragraph, false, QStringLiteral("Heading3"), QStringLiteral("heading 3"), normal, normal, true,
         headingParagraph(QStringLiteral("160"), QStringLiteral("60"), QStringLiteral("2")),
         emptyElements(bold + QList<QString>{QStringLiteral("w:i"), QStringLiteral("w:iCs")})},
        {paragraph,
         false,
         QStringLiteral("Quote"),
         QStringLiteral("Quote"),
         normal,
         normal,
         true,
         [](WordXmlWriter &xml) {
             // Indents a quotation by 720, half an inch, on both sides.
             xml.empty(u"w:ind",
                       {{QStringLiteral("w:left"), QStringLiteral("720")},
                        {QStringLiteral("w:right"), QStringLiteral("720")}});
         },
         {}},
        {paragraph,
         false,
         QStringLiteral("FootnoteText"),
         QStringLiteral("footnote text"),
         normal,
         {},
         false,
         [](WordXmlWriter &xml) {
             // Takes back the 8 points and 1.15 lines that footnote text would otherwise inherit
             // through Normal, leaving notes single spaced.
             xml.empty(u"w:spacing",
                       {{QStringLiteral("w:after"), QStringLiteral("0")},
                        {QStringLiteral("w:line"), QStringLiteral("240")},
                        {QStringLiteral("w:lineRule"), QStringLiteral("auto")}});
         },
         emptyElements(
             {}, {{QStringLiteral("w:sz"), QStringLiteral("20")}, {QStringLiteral("w:szCs"), QStringLiteral("20")}})},
        {QStringLiteral("character"),
         false,
         QStringLiteral("FootnoteReference"),
         QStringLiteral("footnote reference"),
         {},
         {},
         false,
         {},
         emptyElements({}, {{QStringLiteral("w:vertAlign"), QStringLiteral("superscript")}})},
    };
    for (const StyleSpec &style : specs)
        writeStyle(xml, style);
    xml.close(u"w:styles");
    return xml.result();
}

} // namespace

const QString &DocxWriter::blankDocumentXML()
{
    // A local static is built on the first call, even when several threads arrive at once, and the
    // returned reference stays valid until the program ends. The other accessors work the same
    // way.
    static const QString text = document();
    return text;
}

const QString &DocxWriter::blankSettingsXML()
{
    static const QString text = settings();
    return text;
}

const QString &DocxWriter::blankStylesXML()
{
    static const QString text = styles();
    return text;
}

const QString &DocxWriter::blankFootnotesXML()
{
    static const QString text = footnotes();
    return text;
}

const QString &DocxWriter::blankContentTypesXML()
{
    static const QString text = contentTypes();
    return text;
}

const QString &DocxWriter::blankPackageRelationshipsXML()
{
    static const QString text = packageRelationships();
    return text;
}

const QString &DocxWriter::blankDocumentRelationshipsXML()
{
    static const QString text = documentRelationships();
    return text;
}

QByteArray DocxWriter::blankPackage()
{
    // Holding pointers is enough because the accessors return references to static texts. Entry
    // names have no leading slash and must agree with the content types and relationship targets.
    const QList<std::pair<QString, const QString *>> parts{
        {QStringLiteral("[Content_Types].xml"), &blankContentTypesXML()},
        {QStringLiteral("_rels/.rels"), &blankPackageRelationshipsXML()},
        {QStringLiteral("word/document.xml"), &blankDocumentXML()},
        {QStringLiteral("word/_rels/document.xml.rels"), &blankDocumentRelationshipsXML()},
        {QStringLiteral("word/styles.xml"), &blankStylesXML()},
        {QStringLiteral("word/settings.xml"), &blankSettingsXML()},
        {QStringLiteral("word/footnotes.xml"), &blankFootnotesXML()},
    };
    QList<ZipArchive::WritableEntry> entries;
    // The texts are QStrings in UTF-16, so each is encoded as UTF-8 before it goes into the
    // archive.
    for (const auto &[name, text] : parts)
        entries.append({name, text->toUtf8(), true, std::nullopt});
    return ZipArchive::write(entries);
}

} // namespace scrivet
