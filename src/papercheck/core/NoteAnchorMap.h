#pragma once

#include "design/core/TextRange.h"

#include <QSet>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace scrivet::NoteAnchorMap {

// One "[^n]" reference in the body. Ranges count UTF-16 units from the start
// of the whole body.
struct Citation {
    // The paragraph that holds it (the trimmed, non-empty pieces between
    // "\n\n", from 0).
    int paragraph = 0;
    // The label, without the brackets and the caret.
    TextRange labelRange;
    // The whole reference, brackets included.
    TextRange markerRange;

    friend bool operator==(const Citation &, const Citation &) = default;
};

// The paragraph that defines a note ("[^n]: …" at its start).
struct Definition {
    int paragraph = 0;
    // The whole paragraph, trimmed of spacing and line breaks.
    TextRange range;

    friend bool operator==(const Definition &, const Definition &) = default;
};

// Everything found for one note: its references in text order and its first
// definition.
struct Location {
    std::vector<Citation> citations;
    std::optional<Definition> definition;

    friend bool operator==(const Location &, const Location &) = default;
};

// The references and first definition of each asked-for note that the body
// cites or defines. Only the plain decimal label of a note counts ("02" is
// not note 2); a definition paragraph is not searched for references, and a
// later definition of the same note is ignored.
std::map<int, Location> locations(const QSet<int> &notes, const QString &body);

} // namespace scrivet::NoteAnchorMap
