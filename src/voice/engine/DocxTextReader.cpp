#include "voice/engine/DocxTextReader.h"

#include "voice/engine/PackagePart.h"

#include <QSet>
#include <QXmlStreamReader>

namespace scrivet {

namespace {

const QString mainPart = QStringLiteral("word/document.xml");

using PackagePart::localName;

// Properties, deleted and moved-away text, field instructions and the
// fallback copy of alternate content hold no body text of their own.
bool isSkipped(QStringView name)
{
    static const QSet<QString> skipped{"pPr", "rPr", "sectPr", "del", "moveFrom", "instrText", "delText", "Fallback"};
    return skipped.contains(name.toString());
}

} // namespace

bool DocxTextReader::isPackage(const ZipArchive &archive)
{
    return PackagePart::exists(archive, mainPart);
}

std::optional<QString> DocxTextReader::read(const ZipArchive &archive)
{
    const std::optional<QByteArray> xml = PackagePart::read(archive, mainPart);
    if (!xml)
        return std::nullopt;

    QXmlStreamReader reader(*xml);
    reader.setNamespaceProcessing(false);
    QString text;
    int skippedDepth = 0;
    bool inText = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return std::nullopt; // no declared entities, ever
        case QXmlStreamReader::StartElement: {
            const QStringView name = localName(reader.qualifiedName());
            if (skippedDepth > 0 || isSkipped(name)) {
                ++skippedDepth;
            } else if (name == u"t") {
                inText = true;
            } else if (name == u"tab" || name == u"ptab") {
                text.append(u'\t');
            } else if (name == u"br" || name == u"cr") {
                text.append(u'\n');
            } else if (name == u"noBreakHyphen") {
                text.append(QChar(0x2011));
            }
            break;
        }
        case QXmlStreamReader::EndElement: {
            const QStringView name = localName(reader.qualifiedName());
            if (skippedDepth > 0)
                --skippedDepth;
            else if (name == u"t")
                inText = false;
            else if (name == u"p")
                text.append(u'\n');
            break;
        }
        case QXmlStreamReader::Characters:
            if (inText && skippedDepth == 0)
                text.append(reader.text());
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return std::nullopt;
    return text;
}

} // namespace scrivet
