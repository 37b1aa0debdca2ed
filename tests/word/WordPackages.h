/*
 * Builds small .docx packages in memory, so that a test states just the body it needs. docx()
 * wraps the body XML, adds the fixed styles and numbering, adds a notes part for each kind of note
 * given, and passes the parts to package(), which zips them. p() and styled() produce body
 * paragraphs that callers join with +. Strings go into the XML as they stand, so callers pass text
 * that is already valid there. fixture() instead reads a ready sample from the folder an
 * environment variable names.
 */
#pragma once

#include "word/zip/ZipArchive.h"

#include <QFile>
#include <QMap>
#include <QString>

// Small Word packages for the tests, built around hand-written body XML.
namespace wordtest {

// The parts must bind w: to this same namespace, or their elements would no longer be the same
// vocabulary to a namespace-aware reader.
inline const QString mainNamespace = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// Takes the inside of w:body, so callers pass whole paragraphs.
inline QByteArray documentXML(const QString &body)
{
    // arg() runs on the opening alone, before the body is joined on, so a "%1" in a test's text is
    // left as text.
    return (QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                "<w:document xmlns:w=\"%1\" xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
                "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><w:body>")
                .arg(mainNamespace) +
            body + QStringLiteral("</w:body></w:document>"))
        .toUtf8();
}

inline QByteArray notesXML(const QString &kind, const QString &notes)
{
    // The kind names both root and entries: "footnote" gives w:footnotes holding w:footnote. The
    // separator entry comes first under id -1, and its visible text would turn up in a result if a
    // reader took it for a real note.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:%1s xmlns:w=\"%2\">"
                           "<w:%1 w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:t>SEPARATOR</w:t></w:r></w:p></w:%1>")
                .arg(kind, mainNamespace) +
            notes + QStringLiteral("</w:%1s>").arg(kind))
        .toUtf8();
}

// Title, heading 1, heading 2, heading 7, a bold paragraph style, a bold
// character style, a style based on heading 1, and a list paragraph style.
inline QByteArray stylesXML()
{
    // The ids differ from the names, so H1 is a heading by its name "heading 1". Odd reaches that
    // heading through basedOn alone, Listed takes its list from numId 9 in numberingXML(), and
    // Loop is based on itself, so following basedOn has to stop at a style already seen.
    return (QStringLiteral("<?xml version=\"1.0\"?><w:styles xmlns:w=\"%1\">").arg(mainNamespace) +
            QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:name w:val=\"Title\"/></w:style>"
                           "<w:style w:type=\"paragraph\" w:styleId=\"H1\"><w:name w:val=\"heading 1\"/></w:style>"
                           "<w:style w:type=\"paragraph\" w:styleId=\"H2\"><w:name w:val=\"heading 2\"/></w:style>"
                           "<w:style w:type=\"paragraph\" w:styleId=\"H7\"><w:name w:val=\"Heading 7\"/></w:style>"
                           "<w:style w:type=\"paragraph\" w:styleId=\"Odd\"><w:name w:val=\"Chapter Head\"/><w:basedOn "
                           "w:val=\"H1\"/></w:style>"
                           "<w:style w:type=\"paragraph\" w:styleId=\"Loud\"><w:name "
                           "w:val=\"Loud\"/><w:rPr><w:b/></w:rPr></w:style>"
                           "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/><w:rPr><w:b "
                           "w:val=\"1\"/></w:rPr></w:style>"
                           "<w:style w:type=\"paragraph\" w:styleId=\"Listed\"><w:name w:val=\"List Bullet\"/>"
                           "<w:pPr><w:numPr><w:numId w:val=\"9\"/></w:numPr></w:pPr></w:style>"
                           "<w:style w:type=\"paragraph\" w:styleId=\"Loop\"><w:name w:val=\"Loop\"/><w:basedOn "
                           "w:val=\"Loop\"/></w:style>"
                           "</w:styles>"))
        .toUtf8();
}

// numId 1: decimal, then lower letters; 2: upper letters; 3: decimal again;
// 9: bullets.
inline QByteArray numberingXML()
{
    // numId 1 and 3 share abstractNum 10: two separate lists with the same formats.
    return (QStringLiteral("<?xml version=\"1.0\"?><w:numbering xmlns:w=\"%1\">").arg(mainNamespace) +
            QStringLiteral(
                "<w:abstractNum w:abstractNumId=\"10\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/></w:lvl>"
                "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"lowerLetter\"/></w:lvl></w:abstractNum>"
                "<w:abstractNum w:abstractNumId=\"11\"><w:lvl w:ilvl=\"0\"><w:numFmt "
                "w:val=\"upperLetter\"/></w:lvl></w:abstractNum>"
                "<w:abstractNum w:abstractNumId=\"12\"><w:lvl w:ilvl=\"0\"><w:numFmt "
                "w:val=\"bullet\"/></w:lvl></w:abstractNum>"
                "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"10\"/></w:num>"
                "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"11\"/></w:num>"
                "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"10\"/></w:num>"
                "<w:num w:numId=\"9\"><w:abstractNumId w:val=\"12\"/></w:num>"
                "</w:numbering>"))
        .toUtf8();
}

// A package of the given parts, deflated.
inline QByteArray package(const QMap<QString, QByteArray> &parts)
{
    QList<scrivet::ZipArchive::WritableEntry> entries;
    // QMap iterates in key order, so entries are written sorted by path, whatever the order of
    // insertion.
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        entries.append({it.key(), it.value(), true, std::nullopt});
    return scrivet::ZipArchive::write(entries);
}

// A document with the test style sheet and numbering and the given notes.
inline QByteArray docx(const QString &body, const QString &footnotes = {}, const QString &endnotes = {})
{
    QMap<QString, QByteArray> parts{{QStringLiteral("word/document.xml"), documentXML(body)},
                                    {QStringLiteral("word/styles.xml"), stylesXML()},
                                    {QStringLiteral("word/numbering.xml"), numberingXML()}};
    // Empty notes leave the part out altogether, rather than adding one with just the separator.
    if (!footnotes.isEmpty())
        parts.insert(QStringLiteral("word/footnotes.xml"), notesXML(QStringLiteral("footnote"), footnotes));
    if (!endnotes.isEmpty())
        parts.insert(QStringLiteral("word/endnotes.xml"), notesXML(QStringLiteral("endnote"), endnotes));
    return package(parts);
}

// A paragraph of one plain run.
inline QString p(const QString &text, const QString &properties = {})
{
    // The two-argument arg() fills both markers in one pass, so a "%2" inside the properties is
    // not replaced by the text. The properties stand before the run because w:pPr must come first
    // in a paragraph, and xml:space keeps spaces at the ends of the text.
    return QStringLiteral("<w:p>%1<w:r><w:t xml:space=\"preserve\">%2</w:t></w:r></w:p>").arg(properties, text);
}

// Takes a style id such as H1, not the style's name "heading 1".
inline QString styled(const QString &style, const QString &text)
{
    return p(text, QStringLiteral("<w:pPr><w:pStyle w:val=\"%1\"/></w:pPr>").arg(style));
}

// With the variable unset the path starts at "/samples/", and fixture() then stops on the missing
// file.
inline QString fixturePath(const QString &name)
{
    return qEnvironmentVariable("SCRIVET_TEST_FIXTURES") + QStringLiteral("/samples/") + name;
}

// A file that can't be opened ends the whole test program through qFatal, so callers use the bytes
// without checking for failure.
inline QByteArray fixture(const QString &name)
{
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

} // namespace wordtest
