#pragma once

#include <QtGlobal>

namespace scrivet {

// A stretch of text as a location and a length in UTF-16 code units.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }

    friend bool operator==(const TextRange &, const TextRange &) = default;
};

} // namespace scrivet
