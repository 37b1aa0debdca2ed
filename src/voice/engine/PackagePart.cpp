/*
 * Finds, reads and walks one named XML part of a zip package. walk passes elements on by local
 * name and keeps a single depth counter, so that a skipped element hides its whole subtree from
 * the visitor.
 */
#include "voice/engine/PackagePart.h"

#include "word/zip/ZipArchive.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace scrivet::PackagePart {

bool exists(const ZipArchive &archive, const QString &name)
{
    const auto &entries = archive.entries();
    return std::any_of(entries.begin(), entries.end(), [&](const auto &e) { return e.name == name; });
}

std::optional<QByteArray> read(const ZipArchive &archive, const QString &name)
{
    try {
        return archive.entryDataNamed(name);
    } catch (const ZipArchive::ZipError &) {
        return std::nullopt;
    }
}

QStringView localName(QStringView qualified)
{
    // Without a colon lastIndexOf gives -1, so the whole name is returned; "w:p" gives "p".
    return qualified.mid(qualified.lastIndexOf(u':') + 1);
}

bool walk(const ZipArchive &archive, const QString &name, const QSet<QString> &skipped, const Visitor &visitor)
{
    const std::optional<QByteArray> xml = read(archive, name);
    if (!xml)
        return false;
    QXmlStreamReader reader(*xml);
    reader.setNamespaceProcessing(false);
    int skippedDepth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // Stopping at a document type declaration means that entities declared in it are never
        // expanded.
        case QXmlStreamReader::DTD: return false;
        case QXmlStreamReader::StartElement: {
            const QStringView element = localName(reader.qualifiedName());
            // Nested starts are counted too, so skipping ends only at the matching end tag: del
            // holding r holding t counts up to 3 and back to 0.
            if (skippedDepth > 0 || skipped.contains(element.toString()))
                ++skippedDepth;
            else
                visitor.start(element, reader.attributes());
            break;
        }
        case QXmlStreamReader::EndElement:
            if (skippedDepth > 0)
                --skippedDepth;
            else
                visitor.end(localName(reader.qualifiedName()));
            break;
        case QXmlStreamReader::Characters:
            if (skippedDepth == 0)
                visitor.characters(reader.text());
            break;
        default: break;
        }
    }
    // The loop also ends on malformed XML, so the visitor may have received part of the text
    // before this returns false.
    return !reader.hasError();
}

} // namespace scrivet::PackagePart
