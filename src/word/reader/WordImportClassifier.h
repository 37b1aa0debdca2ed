#pragma once

#include "word/reader/ImportOpenerStream.h"
#include "word/reader/WordImportClassifying.h"

namespace scrivet {

// Asks the opener to classify an imported draft's opening, as it classifies
// a piece typed at the desk, and stops the request as soon as the
// classification has landed.
class WordImportClassifier final : public WordImportClassifying {
public:
    // `opener` must outlive the classifications this starts.
    explicit WordImportClassifier(ImportOpenerStreaming &opener);

    // Must be called on a thread with an event loop; the result is settled
    // there.
    QFuture<std::optional<ImportClassification>> classifyImport(const QString &opening) override;

    // The first `wordLimit` words of a draft's body, whole paragraphs while
    // they fit, note definitions left out; a paragraph cut short ends with
    // " …".
    static QString openingExcerpt(const QString &body, qsizetype wordLimit);

    // What the opener is told of the text it classifies.
    static QString typedText(const QString &opening);

private:
    ImportOpenerStreaming &m_opener;
};

} // namespace scrivet
