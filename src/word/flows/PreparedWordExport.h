#pragma once

#include "word/writer/DocxWriter.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace scrivet {

// A written Word package before it is saved: its bytes and summary, the name
// the save panel proposes, and where the original Word file lives (none for
// a fresh document, or when the original's place is unknown).
struct PreparedWordExport {
    DocxWriter::Output output;
    QString suggestedName;
    std::optional<QUrl> originalURL;
};

} // namespace scrivet
