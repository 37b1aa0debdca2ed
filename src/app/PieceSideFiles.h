#pragma once

#include "app/CritiqueResultStore.h"
#include "app/FileError.h"
#include "app/ImportedOriginalStore.h"
#include "app/TranscriptStore.h"

#include <QList>
#include <QUuid>

namespace scrivet {

class Draft;
class Project;

// The files kept beside the store for a piece: its interview transcript, the
// record files of its critique readings and its imported originals.
class PieceSideFiles {
public:
    // What names a piece's side files: its id and the ids of its readings.
    struct Owner {
        QUuid projectID;
        QList<QUuid> readingIDs;

        friend bool operator==(const Owner &, const Owner &) = default;
    };

    PieceSideFiles(TranscriptStore transcripts, CritiqueResultStore critiques, ImportedOriginalStore originals);

    // The ids of a draft's readings, noted before the draft is deleted.
    static QList<QUuid> readingsOf(const Draft &draft);

    // Noted before the project record is deleted, while its readings can
    // still be found through its drafts, trashed ones included.
    static Owner ownerOf(const Project &project);

    // Deletes every side file of a piece once its deletion for good has been
    // saved. Every file is tried; the failures are logged and given back
    // (empty when all went).
    QList<FileError> deleteFor(const Owner &owner) const;
    // Deletes the record files of the readings of a draft deleted for good on
    // its own, once that deletion has been saved; as deleteFor otherwise.
    QList<FileError> deleteReadings(const QList<QUuid> &readingIDs) const;

private:
    TranscriptStore m_transcripts;
    CritiqueResultStore m_critiques;
    ImportedOriginalStore m_originals;
};

} // namespace scrivet
