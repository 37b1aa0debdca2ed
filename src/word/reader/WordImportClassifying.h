#pragma once

#include "word/reader/ImportClassification.h"

#include <QFuture>
#include <QString>
#include <optional>

namespace scrivet {

// Classifies the opening of a draft imported from Word.
class WordImportClassifying {
public:
    virtual ~WordImportClassifying() = default;
    // The classification, or nothing when the answer carried none. Fails
    // with whatever ended the model's stream; cancelling the future ends the
    // request.
    virtual QFuture<std::optional<ImportClassification>> classifyImport(const QString &opening) = 0;
};

} // namespace scrivet
