#pragma once

#include <QSet>
#include <QString>
#include <map>
#include <vector>

namespace scrivet::NoteAnchorMap {

// Where a body cites one footnote: the paragraphs of its "[^n]" references,
// in text order (a paragraph once per reference).
struct Location {
    std::vector<int> citations;

    friend bool operator==(const Location &, const Location &) = default;
};

// The citing paragraphs of each asked-for note that the body cites;
// paragraphs are the trimmed, non-empty pieces between "\n\n", from 0.
std::map<int, Location> locations(const QSet<int> &notes, const QString &body);

} // namespace scrivet::NoteAnchorMap
