/*
 * Turns the main part of a Word package into plain text by giving three callbacks to
 * PackagePart::walk, which streams the XML and hides the skipped subtrees. The callbacks share the
 * growing text and a flag that is on only between the start and end of a t element.
 */
#include "voice/engine/DocxTextReader.h"

#include "voice/engine/PackagePart.h"

#include <QSet>

namespace scrivet {

namespace {

const QString mainPart = QStringLiteral("word/document.xml");

// Properties, deleted and moved-away text, field instructions and the
// fallback copy of alternate content hold no body text of their own.
const QSet<QString> skipped{"pPr", "rPr", "sectPr", "del", "moveFrom", "instrText", "delText", "Fallback"};

} // namespace

bool DocxTextReader::isPackage(const ZipArchive &archive)
{
    return PackagePart::exists(archive, mainPart);
}

std::optional<QString> DocxTextReader::read(const ZipArchive &archive)
{
    QString text;
    bool inText = false;
    PackagePart::Visitor visitor;
    visitor.start = [&](QStringView name, const QXmlStreamAttributes &) {
        if (name == u"t")
            inText = true;
        else if (name == u"tab" || name == u"ptab")
            text.append(u'\t');
        else if (name == u"br" || name == u"cr")
            text.append(u'\n');
        else if (name == u"noBreakHyphen")
            text.append(QChar(0x2011));
    };
    visitor.end = [&](QStringView name) {
        if (name == u"t")
            inText = false;
        else if (name == u"p")
            text.append(u'\n');
    };
    // White space between elements of indented XML arrives here too; the flag keeps it out of the
    // result.
    visitor.characters = [&](QStringView characters) {
        if (inText)
            text.append(characters);
    };
    // A walk that fails part-way may already have filled text, so the partial result is dropped.
    if (!PackagePart::walk(archive, mainPart, skipped, visitor))
        return std::nullopt;
    return text;
}

} // namespace scrivet
