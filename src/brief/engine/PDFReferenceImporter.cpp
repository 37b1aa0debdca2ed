/*
 * A PDF is read within a byte limit, opened, and turned into one string per page; `analyze` then
 * cleans the pages, sorts them into kinds and builds the result. `importPDF` handles the file and
 * hands the open document to `importDocument`, which applies the page and time limits. `analyze`
 * needs only page texts, so it can run without a PDF.
 */
#include "brief/engine/PDFReferenceImporter.h"

#include "core/Text.h"
#include "model/brief/PageSelection.h"
#include "voice/engine/VoiceCeiling.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace scrivet {

template <>
QString PDFReferenceImporter::ImportError::description() const
{
    switch (kind()) {
    case Kind::unreadable: return QStringLiteral("Couldn't read ") + filename() + QStringLiteral(" as a PDF.");
    case Kind::locked:
        return filename() + QStringLiteral(" is password-protected. Unlock it in a PDF viewer and add it again.");
    case Kind::noText:
        return filename() + QStringLiteral(" has no text Scrivet can read. It may be a scan; paste the text instead.");
    case Kind::tooLarge: return filename() + QStringLiteral(" is too large to import.");
    }
    return {};
}

// The list belongs to the shared scorer and is not owned here. It is null when there is no scorer,
// and `analyze` passes that on to `cleanPages`.
const PDFReferenceImporter::WordList *PDFReferenceImporter::wordList()
{
    const VoiceCeiling::Scorer *scorer = VoiceCeiling::sharedScorerRead().result();
    return scorer ? &scorer->corpus : nullptr;
}

PDFReferenceImporter::Result PDFReferenceImporter::importPDF(const QString &path, const PdfDocumentSource &source,
                                                             const Limits &limits, const CancelCheck &cancelled)
{
    const QString filename = QFileInfo(path).fileName();
    const QByteArray bytes = readImportedFile<ImportError>(path, limits.maxBytes, filename);
    const std::unique_ptr<PdfDocument> document = source.open(bytes);
    if (!document)
        throw ImportError(ImportError::Kind::unreadable, filename);
    return importDocument(*document, filename, limits, cancelled);
}

PDFReferenceImporter::Result PDFReferenceImporter::importDocument(const PdfDocument &document, const QString &filename,
                                                                  const Limits &limits, const CancelCheck &cancelled)
{
    if (document.isLocked())
        throw ImportError(ImportError::Kind::locked, filename);
    const int count = document.pageCount();
    if (count > limits.maxPages)
        throw ImportError(ImportError::Kind::tooLarge, filename);
    QElapsedTimer clock;
    clock.start();
    QStringList pages;
    pages.reserve(std::max(count, 0));
    for (int index = 0; index < count; ++index) {
        // Cancelling returns a default result instead of throwing, so a normal return alone does
        // not prove that the import finished.
        if (cancelled && cancelled())
            return {};
        // The clock is checked between pages, so one slow page can overrun the limit before the
        // error is thrown.
        if (clock.elapsed() > limits.maxMilliseconds)
            throw ImportError(ImportError::Kind::tooLarge, filename);
        // A page without text still takes its place, which keeps list positions in step with page
        // numbers.
        pages.append(document.pageText(index).value_or(QString()));
    }
    Result result = analyze(pages, wordList());
    QString remainder = result.text;
    // Three empty pages still join into two separators, so these are removed before testing
    // whether there is any text.
    remainder.remove(pages::formFeed);
    if (text::isBlank(remainder))
        throw ImportError(ImportError::Kind::noText, filename);
    return result;
}

PDFReferenceImporter::Result PDFReferenceImporter::analyze(const QStringList &rawPages, const WordList *words)
{
    const QStringList cleaned = cleanPages(rawPages, words);
    Result result;
    result.pageKinds = pageKinds(cleaned);
    std::vector<qint64> selected;
    for (size_t i = 0; i < result.pageKinds.size(); ++i) {
        const ReferencePageKind kind = result.pageKinds[i];
        if (kind == ReferencePageKind::body || kind == ReferencePageKind::glossary)
            selected.push_back(qint64(i) + 1);
        if (kind == ReferencePageKind::glossary)
            result.glossaryPages.push_back(qint64(i) + 1);
    }
    // A selection is suggested only when it leaves something out. If pages 2 to 4 of 5 are body,
    // those three are suggested; if all pages or none qualify, it stays unset.
    if (!selected.empty() && selected.size() != result.pageKinds.size())
        result.suggestedSelection = pages::formatPageSelection(selected);
    result.text = cleaned.join(pages::formFeed);
    result.pageCount = rawPages.size();
    return result;
}

} // namespace scrivet
