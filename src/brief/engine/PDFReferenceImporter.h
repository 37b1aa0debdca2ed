#pragma once

#include "brief/engine/FileImportError.h"
#include "brief/engine/PdfDocumentSource.h"
#include "brief/engine/PdfImportLimits.h"
#include "brief/engine/ReferencePageKind.h"
#include "brief/engine/ReferencePageLead.h"
#include "voice/engine/FrequencyCorpus.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace scrivet {

// Turns a PDF into brief text that reads like the document: cleaned pages
// joined by form feeds, running heads, page numbers and dot leaders gone,
// lines reflowed into paragraphs and hyphenated words mended; then
// classifies the pages and proposes which ones the brief should read.
class PDFReferenceImporter {
public:
    PDFReferenceImporter() = delete;

    // Lowercase words; only membership is used.
    using WordList = FrequencyCorpus;

    struct Result {
        QString text;
        qint64 pageCount = 0;
        std::vector<ReferencePageKind> pageKinds;
        std::optional<QString> suggestedSelection;
        std::vector<qint64> glossaryPages;

        friend bool operator==(const Result &, const Result &) = default;
    };

    enum class ImportErrorKind { unreadable, locked, noText, tooLarge };
    using ImportError = FileImportError<ImportErrorKind>;

    using Limits = PdfImportLimits;

    // Asked between pages; true stops the reading with an empty result.
    using CancelCheck = std::function<bool()>;

    // Reads and analyses the file on the calling thread, which should not be
    // the main thread (BriefFileImporter::importInBackground). Throws
    // ImportError.
    static Result importPDF(const QString &path, const PdfDocumentSource &source, const Limits &limits = {},
                            const CancelCheck &cancelled = {});
    // Throws ImportError (`locked`, `noText`, `tooLarge`).
    static Result importDocument(const PdfDocument &document, const QString &filename, const Limits &limits = {},
                                 const CancelCheck &cancelled = {});

    // The word list the voice engine reads once for the whole program; none
    // when it could not be read. Waits for the read: an import runs on a
    // worker.
    static const WordList *wordList();

    static Result analyze(const QStringList &rawPages, const WordList *words);
    static QStringList cleanPages(const QStringList &rawPages, const WordList *words);
    static QString reflow(const QStringList &keptLines, const WordList *words);

    static QStringList pageLines(const QString &pageText);
    static std::vector<qsizetype> edgeLineIndices(const QStringList &lines);
    static QString runningLineKey(const QString &line);
    static bool isPageNumberLine(const QString &line);
    static bool isRomanNumeral(const QString &text);
    static bool isAllNumbers(QStringView text);
    static QStringList keptLines(const QStringList &lines, const std::vector<qsizetype> &removed);
    static QString joinLines(const QString &paragraph, const QString &line, const WordList *words);
    static bool endsParagraph(const QString &line, const std::optional<QString> &next, double typicalLength);
    static bool isMostlyUppercase(const QString &line);

    // Page classification.
    static std::vector<ReferencePageKind> pageKinds(const QStringList &pages);
    // The same from each page's lead, so a page's text is read only when it
    // changes.
    static std::vector<ReferencePageKind> pageKinds(const std::vector<ReferencePageLead> &leads);
    static ReferencePageLead pageLead(QStringView page);
    static std::optional<ReferencePageKind> headingKind(const QString &line);
    static bool startsBodyMatter(const QString &line);

    // The eight characters PDFs use as list bullets.
    static bool isBulletGlyph(QChar c);
};

template <>
QString PDFReferenceImporter::ImportError::description() const;

} // namespace scrivet
