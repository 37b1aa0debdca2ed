#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace scrivet {

// What the PDF import needs of a PDF library: open a document from bytes,
// tell whether it is locked, count its pages and give a page's text with its
// lines separated by line breaks. One document is used by one thread.
class PdfDocument {
public:
    virtual ~PdfDocument() = default;
    virtual bool isLocked() const = 0;
    virtual int pageCount() const = 0;
    // None for a page that cannot be fetched or has no text layer.
    virtual std::optional<QString> pageText(int index) const = 0;
};

class PdfDocumentSource {
public:
    virtual ~PdfDocumentSource() = default;
    // Null when the bytes are not a PDF the library can open.
    virtual std::unique_ptr<PdfDocument> open(const QByteArray &bytes) const = 0;
};

// The poppler-backed source used by the application.
class PopplerDocumentSource final : public PdfDocumentSource {
public:
    std::unique_ptr<PdfDocument> open(const QByteArray &bytes) const override;
};

} // namespace scrivet
