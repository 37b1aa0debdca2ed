#pragma once

#include "core/ImportSizeLimits.h"

#include <QtGlobal>

namespace scrivet {

// What one PDF import may take: a file over `maxBytes` or a document over
// `maxPages` is refused, and reading stops after `maxMilliseconds`.
struct PdfImportLimits {
    qint64 maxBytes = importSizeLimits::document;
    int maxPages = 5'000;
    qint64 maxMilliseconds = 60'000;
};

} // namespace scrivet
