#include "brief/engine/PdfDocumentSource.h"

#include <poppler-qt6.h>

namespace scrivet {

namespace {

class PopplerDocument final : public PdfDocument {
public:
    // Poppler reads from the buffer for as long as the document lives.
    PopplerDocument(QByteArray bytes, std::unique_ptr<Poppler::Document> document)
        : m_bytes(std::move(bytes))
        , m_document(std::move(document))
    {
    }

    bool isLocked() const override { return m_document->isLocked(); }
    int pageCount() const override { return m_document->numPages(); }

    std::optional<QString> pageText(int index) const override
    {
        const std::unique_ptr<Poppler::Page> page = m_document->page(index);
        if (!page)
            return std::nullopt;
        // The words come in reading order (columns one after the other), each
        // knowing whether it ends its line; the page's plain text would
        // instead merge lines of side-by-side columns.
        const std::vector<std::unique_ptr<Poppler::TextBox>> words = page->textList();
        if (words.empty())
            return std::nullopt;
        QString text;
        for (const std::unique_ptr<Poppler::TextBox> &word : words) {
            text += word->text();
            if (!word->nextWord())
                text += u'\n';
            else if (word->hasSpaceAfter())
                text += u' ';
        }
        return text;
    }

private:
    QByteArray m_bytes;
    std::unique_ptr<Poppler::Document> m_document;
};

} // namespace

std::unique_ptr<PdfDocument> PopplerDocumentSource::open(const QByteArray &bytes) const
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document)
        return nullptr;
    return std::make_unique<PopplerDocument>(bytes, std::move(document));
}

} // namespace scrivet
