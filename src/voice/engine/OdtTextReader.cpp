/*
 * Streams the content part of an OpenDocument package into plain text through callbacks given to
 * PackagePart::walk. They share the output, a count of open paragraphs and headings, and a flag
 * that says whether the next white space is to be swallowed. Element boundaries set the flag, and
 * the characters callback reads and updates it.
 */
#include "voice/engine/OdtTextReader.h"

#include "voice/engine/PackagePart.h"

#include <QSet>

#include <algorithm>

namespace scrivet {

namespace {

const QString contentPart = QStringLiteral("content.xml");
// One s element cannot add more spaces than this, however large the count it gives.
constexpr int mostRepeatedSpaces = 1000;

// Notes, comments, tracked deletions and the titles and descriptions of
// pictures are not body text.
const QSet<QString> skippedOdtElements{"note", "annotation", "tracked-changes", "title", "desc"};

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
    QString text;
    // This is a count and not a flag because a paragraph can hold another, as in a text box, and
    // text after the inner one still belongs to the outer.
    int paragraphDepth = 0;
    // Runs of white space in a paragraph collapse to one space, and white
    // space at its start is dropped; <text:s/> stands for extra spaces.
    bool afterSpace = true;
    PackagePart::Visitor visitor;
    visitor.start = [&](QStringView name, const QXmlStreamAttributes &attributes) {
        if (name == u"p" || name == u"h") {
            ++paragraphDepth;
            afterSpace = true;
        } else if (name == u"s") {
            const auto count = std::find_if(attributes.begin(), attributes.end(), [](const auto &a) {
                return PackagePart::localName(a.qualifiedName()) == u"c";
            });
            const int spaces = count == attributes.end() ? 1 : count->value().toInt();
            // A missing count means one space. A count that is not a number reads as 0 and is
            // raised to 1, while 5000 is cut to 1000.
            text.append(QString(std::clamp(spaces, 1, mostRepeatedSpaces), u' '));
            afterSpace = false;
        } else if (name == u"tab") {
            text.append(u'\t');
            afterSpace = false;
        } else if (name == u"line-break") {
            text.append(u'\n');
            afterSpace = true;
        }
    };
    visitor.end = [&](QStringView name) {
        if ((name == u"p" || name == u"h") && paragraphDepth > 0) {
            --paragraphDepth;
            text.append(u'\n');
            afterSpace = true;
        }
    };
    visitor.characters = [&](QStringView characters) {
        if (paragraphDepth == 0)
            return;
        // In a fresh paragraph, two spaces, "a", a line feed, a space and "b" come out as "a b".
        for (const QChar c : characters) {
            if (!isXmlSpace(c)) {
                text.append(c);
                afterSpace = false;
            } else if (!afterSpace) {
                text.append(u' ');
                afterSpace = true;
            }
        }
    };
    if (!PackagePart::walk(archive, contentPart, skippedOdtElements, visitor))
        return std::nullopt;
    return text;
}

} // namespace scrivet
