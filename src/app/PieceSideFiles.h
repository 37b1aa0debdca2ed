#pragma once

#include "app/CritiqueResultStore.h"
#include "app/FileError.h"
#include "app/ImportedOriginalStore.h"
#include "app/TranscriptStore.h"

#include <QList>

namespace scrivet {

class Project;

// The files kept beside the store for a piece: its interview transcript, the
// record files of its critique readings and its imported originals.
class PieceSideFiles {
public:
    PieceSideFiles(TranscriptStore transcripts, CritiqueResultStore critiques, ImportedOriginalStore originals);

    // Deletes every side file of a piece that is being deleted for good. Call
    // it before the project record is deleted: the readings are found through
    // the project's drafts, trashed ones included. Every file is tried; the
    // failures are logged and given back (empty when all went).
    QList<FileError> deleteFor(const Project &project) const;

private:
    TranscriptStore m_transcripts;
    CritiqueResultStore m_critiques;
    ImportedOriginalStore m_originals;
};

} // namespace scrivet
