#pragma once

#include <QString>
#include <optional>

namespace scrivet {

class Project;

// The short fragment of the writer's own material that the library shows
// under a piece, and where it came from. Recomputed, never stored.
struct FragmentQuote {
    QString text;
    // "from Discovery", "Pinned note", "Draft " and the version, or
    // "Scaffold".
    QString attribution;

    friend bool operator==(const FragmentQuote &, const FragmentQuote &) = default;

    // The newest harvest's most surprising thread, else the earliest pinned
    // note, else the opening of the newest live draft, else the opening of
    // the piece's paragraphs in Composition, else the opening of the
    // writer's words in the Assembly scaffold; only the newest (or
    // earliest) candidate of each source is tried. None when all are blank.
    static std::optional<FragmentQuote> forProject(const Project &project);

    // A draft's body without placeholders and markup characters, white space
    // collapsed, cut to its first sentence or to 140 characters at a space
    // with "…". None when nothing is left.
    static std::optional<QString> excerpt(const QString &body);
};

} // namespace scrivet
