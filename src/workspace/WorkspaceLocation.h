#pragma once

#include <QHashFunctions>

namespace scrivet {

// The screen the main window shows. Never stored.
enum class WorkspaceLocation {
    workshop, // the room of the active piece for its current phase
    newDraft,
    library,
    voiceLab,
    voiceLabOnboarding,
    critique,
    trash,
    archive,
    versions,
};

inline size_t qHash(WorkspaceLocation location, size_t seed = 0)
{
    return ::qHash(static_cast<int>(location), seed);
}

} // namespace scrivet
