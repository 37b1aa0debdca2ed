#pragma once

#include "app/UnsavedChangesFile.h"
#include "store/PendingRecords.h"

namespace scrivet {

// What the store could not save, copied on the main thread so that it can be
// written to the file beside the store on any: the draft text per piece and
// prompt, every other change as plain records, and the time of the copy on
// the workspace's clock.
struct UnsavedSnapshot {
    QList<UnsavedChangesFile::Entry> entries;
    store::PendingRecords changes;
    QDateTime keptAt;

    bool isEmpty() const { return entries.isEmpty() && changes.isEmpty(); }
    // Whether the two copied the same changes, at whatever time.
    bool holdsTheSameAs(const UnsavedSnapshot &other) const
    {
        return entries == other.entries && changes == other.changes;
    }
};

} // namespace scrivet
