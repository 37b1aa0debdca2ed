#pragma once

#include <QtGlobal>

namespace scrivet::importSizeLimits {

// The largest file an import reads, in bytes: a plain-text file (a brief
// pasted from a text file, a writing sample) and a document file (Word, PDF).
inline constexpr qint64 plainText = 10'485'760;
inline constexpr qint64 document = 104'857'600;

} // namespace scrivet::importSizeLimits
