#pragma once

#include <QByteArray>
#include <QString>

namespace scrivet {

// Word packages written by Scrivet. A piece that did not come from Word is
// exported by writing its draft into the blank package below, through the
// same routines that write a draft back into an imported original.
class DocxWriter {
public:
    DocxWriter() = delete;

    // A blank document of seven parts: content types, package and document
    // relationships, a body holding only its section properties (US Letter,
    // one-inch margins), a style sheet (Normal, Title, three headings,
    // Quote, footnote text and reference), settings, and footnotes holding
    // only the two separators. Cannot fail.
    static QByteArray blankPackage();

    // The texts of the blank parts, built once and kept.
    static const QString &blankDocumentXML();
    static const QString &blankSettingsXML();
    static const QString &blankStylesXML();
    static const QString &blankFootnotesXML();
    static const QString &blankContentTypesXML();
    static const QString &blankPackageRelationshipsXML();
    static const QString &blankDocumentRelationshipsXML();
};

} // namespace scrivet
