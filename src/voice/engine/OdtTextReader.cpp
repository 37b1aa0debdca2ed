#include "voice/engine/OdtTextReader.h"

#include "voice/engine/PackagePart.h"

#include <QSet>
#include <QXmlStreamReader>

namespace scrivet {

namespace {

const QString contentPart = QStringLiteral("content.xml");
constexpr int mostRepeatedSpaces = 1000;

using PackagePart::localName;

// Notes, comments, tracked deletions and the titles and descriptions of
// pictures are not body text.
bool isSkipped(QStringView name)
{
    static const QSet<QString> skipped{"note", "annotation", "tracked-changes", "title", "desc"};
    return skipped.contains(name.toString());
}

bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

} // namespace

bool OdtTextReader::isPackage(const ZipArchive &archive)
{
    return PackagePart::exists(archive, contentPart);
}

std::optional<QString> OdtTextReader::read(const ZipArchive &archive)
{
    const std::optional<QByteArray> xml = PackagePart::read(archive, contentPart);
    if (!xml)
        return std::nullopt;

    QXmlStreamReader reader(*xml);
    reader.setNamespaceProcessing(false);
    QString text;
    int skippedDepth = 0;
    int paragraphDepth = 0;
    // Runs of white space in a paragraph collapse to one space, and white
    // space at its start is dropped; <text:s/> stands for extra spaces.
    bool afterSpace = true;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return std::nullopt; // no declared entities, ever
        case QXmlStreamReader::StartElement: {
            const QStringView name = localName(reader.qualifiedName());
            if (skippedDepth > 0 || isSkipped(name)) {
                ++skippedDepth;
            } else if (name == u"p" || name == u"h") {
                ++paragraphDepth;
                afterSpace = true;
            } else if (name == u"s") {
                const auto attributes = reader.attributes();
                const auto count = std::find_if(attributes.begin(), attributes.end(), [](const auto &a) {
                    return localName(a.qualifiedName()) == u"c";
                });
                const int spaces = count == attributes.end() ? 1 : count->value().toInt();
                text.append(QString(std::clamp(spaces, 1, mostRepeatedSpaces), u' '));
                afterSpace = false;
            } else if (name == u"tab") {
                text.append(u'\t');
                afterSpace = false;
            } else if (name == u"line-break") {
                text.append(u'\n');
                afterSpace = true;
            }
            break;
        }
        case QXmlStreamReader::EndElement: {
            const QStringView name = localName(reader.qualifiedName());
            if (skippedDepth > 0) {
                --skippedDepth;
            } else if ((name == u"p" || name == u"h") && paragraphDepth > 0) {
                --paragraphDepth;
                text.append(u'\n');
                afterSpace = true;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (paragraphDepth == 0 || skippedDepth > 0)
                break;
            for (const QChar c : reader.text()) {
                if (!isXmlSpace(c)) {
                    text.append(c);
                    afterSpace = false;
                } else if (!afterSpace) {
                    text.append(u' ');
                    afterSpace = true;
                }
            }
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
