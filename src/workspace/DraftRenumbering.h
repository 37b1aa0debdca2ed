#pragma once

namespace scrivet {

class Project;

// Repairs the version numbers of a piece's drafts, one group per prompt
// (drafts without a prompt form a group of their own), trashed drafts
// included. Only a group in which a number repeats is renumbered 1..n, in
// the order of (version, creation time); unique numbers are left as they are
// whatever their creation times (the clock may have been set back), and gaps
// are normal (a draft deleted for good). Each parentVersion is carried over to the draft's new number of
// the version it was made from; a parent that names no earlier draft of the
// group becomes the draft just before it (none for the first).
namespace DraftRenumbering {

// True when a field changed. Saves nothing.
bool renumber(Project &project);

} // namespace DraftRenumbering
} // namespace scrivet
