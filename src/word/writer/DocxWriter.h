#pragma once

#include "word/writer/DocxWriteSummary.h"

#include <QByteArray>
#include <QString>

namespace scrivet {

// Word packages written by Scrivet. A piece that did not come from Word is
// exported by writing its draft into the blank package below, through the
// same routines that write a draft back into an imported original.
class DocxWriter {
public:
    DocxWriter() = delete;

    // The bytes of a written package and what the write did.
    struct Output {
        QByteArray data;
        DocxWriteSummary summary;
    };

    // Why nothing was written.
    struct WriteError {
        enum class Kind { unreadableOriginal, malformedPart, invalidOutput, structureMismatch, emptyBody };
        Kind kind = Kind::unreadableOriginal;
        // The detail sentence (unreadableOriginal, invalidOutput) or the
        // part's name (malformedPart).
        QString text;

        static WriteError unreadableOriginal(QString detail) { return {Kind::unreadableOriginal, std::move(detail)}; }
        static WriteError malformedPart(QString part) { return {Kind::malformedPart, std::move(part)}; }
        static WriteError invalidOutput(QString detail) { return {Kind::invalidOutput, std::move(detail)}; }
        static WriteError structureMismatch() { return {Kind::structureMismatch, {}}; }
        static WriteError emptyBody() { return {Kind::emptyBody, {}}; }

        // The sentence screens show unchanged.
        QString errorDescription() const;
        bool operator==(const WriteError &) const = default;
    };

    // The draft (in the draft dialect) written back into a copy of the
    // original package: every element and part the draft did not change
    // keeps its bytes. Throws WriteError, or XMLByteDocument::ParseError
    // when the edited document part no longer parses.
    static Output write(const QByteArray &original, const QString &markdown);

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
