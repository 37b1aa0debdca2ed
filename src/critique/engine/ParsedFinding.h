#pragma once

#include "model/critique/FindingCategory.h"

#include <QString>
#include <optional>

namespace scrivet {

// One finding as read from a critique reply. The anchors may be moved after
// parsing, when the finding is placed in the draft; the rest is fixed.
struct ParsedFinding {
    qint64 number = 0;
    FindingCategory category = FindingCategory::structural;
    // The paragraph number as the model wrote it.
    std::optional<qint64> paragraphAnchor;
    // Never empty when present.
    std::optional<QString> quotedSubstring;
    QString summary;
    QString readerImpact;
    QString recommendation;
    // 0...100.
    std::optional<qint64> confidence;
    // The footnote number of a finding about a note.
    std::optional<qint64> noteAnchor;

    friend bool operator==(const ParsedFinding &, const ParsedFinding &) = default;
};

} // namespace scrivet
