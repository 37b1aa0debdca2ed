#pragma once

#include <QtGlobal>

namespace scrivet {

// A closed range of 1-based paragraph numbers, first <= last.
struct ParagraphRange {
    int first = 1;
    int last = 1;

    int count() const { return last - first + 1; }
    bool contains(const ParagraphRange &other) const { return first <= other.first && last >= other.last; }

    friend bool operator==(const ParagraphRange &, const ParagraphRange &) = default;
};

} // namespace scrivet
