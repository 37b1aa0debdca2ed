#pragma once

#include "word/reader/ImportOpenerStream.h"

namespace scrivet {

class OpenerGenerating;

// The discovery door's opener seen as the Word import's classifier needs it:
// the same typed-input request, its parsed partials turned into the import's
// events (the classification block, everything else as "other").
class OpenerImportStreaming final : public ImportOpenerStreaming {
public:
    // `opener` must outlive the streams this starts.
    explicit OpenerImportStreaming(OpenerGenerating &opener) : m_opener(opener) { }

    std::unique_ptr<ImportOpenerStream> streamTypedOpener(const QString &typedText) override;

private:
    OpenerGenerating &m_opener;
};

} // namespace scrivet
