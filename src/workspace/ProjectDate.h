#pragma once

namespace scrivet {

// The optional dates of a piece that the Trash and the Archive clear.
enum class ProjectDate {
    deletedAt,
    archivedAt,
};

} // namespace scrivet
