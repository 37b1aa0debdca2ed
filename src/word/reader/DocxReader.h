#pragma once

#include "word/reader/ImportForm.h"
#include "word/reader/ImportedDocument.h"
#include "word/zip/ZipArchive.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace scrivet {

// Reads a Word (.docx) package into an ImportedDocument: the style sheet and
// numbering, the body of "word/document.xml" and the notes of the footnote
// and endnote parts, assembled into the draft dialect with its summary.
class DocxReader {
public:
    DocxReader() = delete;

    // Larger files are not opened.
    static constexpr qint64 maxFileSize = 104'857'600;

    // Why a Word file could not be read; each case carries the file name.
    struct ReadError {
        enum class Kind { unreadable, tooLarge, notAWordDocument, malformedPart, archive };
        Kind kind = Kind::unreadable;
        QString filename;
        // The part's path in the package (malformedPart).
        QString part;
        // What the ZIP layer said (archive).
        std::optional<ZipArchive::ZipError> zipError;

        static ReadError unreadable(QString filename) { return {Kind::unreadable, std::move(filename)}; }
        static ReadError tooLarge(QString filename) { return {Kind::tooLarge, std::move(filename)}; }
        static ReadError notAWordDocument(QString filename) { return {Kind::notAWordDocument, std::move(filename)}; }
        static ReadError malformedPart(QString filename, QString part)
        {
            return {Kind::malformedPart, std::move(filename), std::move(part)};
        }
        static ReadError archive(QString filename, ZipArchive::ZipError error)
        {
            return {Kind::archive, std::move(filename), {}, std::move(error)};
        }

        // The sentence screens show unchanged.
        QString errorDescription() const;
        // For the log.
        QString detail() const;
        bool operator==(const ReadError &) const = default;
    };

    // `filename` is used only in error sentences; `form` is the draft text
    // written. Throws ReadError; a password-protected document (a compound
    // file holding an encrypted package) is `archive` with the ZIP layer's
    // encrypted-entry sentence.
    static ImportedDocument read(const QByteArray &data, const QString &filename,
                                 ImportForm form = ImportForm::current);

    // The bytes of a chosen file. Never reads more than maxFileSize + 1
    // bytes, whether or not the file's size can be queried. Throws ReadError
    // (tooLarge, unreadable).
    static QByteArray readFile(const QString &path, const QString &filename);
};

} // namespace scrivet
