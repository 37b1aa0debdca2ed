#pragma once

#include "brief/engine/BriefWordDocument.h"
#include "brief/engine/DocxBriefReading.h"
#include "brief/engine/FileImportError.h"
#include "brief/engine/PDFReferenceImporter.h"
#include "brief/engine/WordBriefReading.h"
#include "core/ImportSizeLimits.h"
#include "model/brief/BriefRole.h"

#include <QByteArrayView>
#include <QFuture>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace scrivet {

// Turns one chosen file into what a project keeps of a brief document: its
// text, title, file name, a suggested role and, for a PDF, a suggested page
// selection and its glossary pages.
class BriefFileImporter {
public:
    BriefFileImporter() = delete;

    static constexpr qint64 wordSizeLimit = importSizeLimits::document;
    static constexpr qint64 textSizeLimit = importSizeLimits::plainText;

    struct Imported {
        QString title;
        QString text;
        QString sourceFilename;
        BriefRole suggestedRole = BriefRole::rubric;
        std::optional<QString> suggestedSelection;
        std::vector<qint64> glossaryPages;

        friend bool operator==(const Imported &, const Imported &) = default;
    };

    enum class ImportErrorKind { unsupported, unreadable, empty, tooLarge };
    using ImportError = FileImportError<ImportErrorKind>;

    // The readers of the two binary formats, by default the application's
    // own. Without a Word reading, a .docx file is refused as unsupported.
    struct Readers {
        std::shared_ptr<const PdfDocumentSource> pdf = std::make_shared<PopplerDocumentSource>();
        std::shared_ptr<const WordBriefReading> word = std::make_shared<DocxBriefReading>();
        PDFReferenceImporter::Limits pdfLimits;
    };

    // Reads the file on the calling thread. Throws ImportError,
    // PDFReferenceImporter::ImportError or WordReadError.
    static Imported importFile(const QString &path, const Readers &readers,
                               const std::function<bool()> &cancelled = {});
    // The same on the shared thread pool, so a large PDF never stalls the
    // main thread; fails with one of the three errors. Cancelling stops a PDF
    // between two pages.
    static QFuture<Imported> importInBackground(const QString &path, Readers readers);

    static BriefRole suggestedRole(const QString &filename, bool isPDF);
    // A Word document flattened to brief text: headings as Markdown, list
    // items one per line, notes at the end.
    static QString briefText(const BriefWordDocument &document);
    // Text bytes as text: a byte-order mark decides when there is one, else
    // UTF-8, else ISO Latin-1; none when a marked encoding does not decode.
    static std::optional<QString> decodeText(QByteArrayView bytes);

    // The file chooser's content types for Word and Markdown files.
    static const QString &wordDocumentType();
    static const QString &markdownType();
};

template <>
QString BriefFileImporter::ImportError::description() const;

} // namespace scrivet
