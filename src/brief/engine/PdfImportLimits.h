#pragma once

#include <QtGlobal>

namespace scrivet {

// What one PDF import may take: a file over `maxBytes` or a document over
// `maxPages` is refused, and reading stops after `maxMilliseconds`.
struct PdfImportLimits {
    qint64 maxBytes = 104'857'600;
    int maxPages = 5'000;
    qint64 maxMilliseconds = 60'000;
};

} // namespace scrivet
