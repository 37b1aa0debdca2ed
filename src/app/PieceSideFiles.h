#pragma once

#include "app/CritiqueResultStore.h"
#include "app/FileError.h"
#include "app/ImportedOriginalStore.h"
#include "app/TranscriptStore.h"

namespace scrivet {

class Project;

namespace store {
class Context;
}

// The files kept beside the store for a piece: its interview transcript, the
// record files of its critique readings and its imported originals.
class PieceSideFiles {
public:
    PieceSideFiles(TranscriptStore transcripts, CritiqueResultStore critiques, ImportedOriginalStore originals);

    // Deletes every side file of a piece being deleted for good, once the
    // deletion is saved. Call it before the project record is removed: the
    // readings are found now, through the project's drafts, trashed ones
    // included. Nothing is deleted until a save of `context` succeeds with
    // the project gone from the store; a save that fails and rolls back
    // leaves every file in place. Every file is tried; failures are logged.
    void deleteFor(store::Context &context, const Project &project) const;

private:
    TranscriptStore m_transcripts;
    CritiqueResultStore m_critiques;
    ImportedOriginalStore m_originals;
};

} // namespace scrivet
