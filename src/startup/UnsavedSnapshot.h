#pragma once

#include "app/UnsavedTextFile.h"
#include "store/PendingRecords.h"

namespace scrivet {

// What the store could not save, copied on the main thread so that it can be
// written to the file beside the store on any: the draft text per piece and
// prompt, and every other change as plain records.
struct UnsavedSnapshot {
    QList<UnsavedTextFile::Entry> entries;
    store::PendingRecords changes;

    bool isEmpty() const { return entries.isEmpty() && changes.isEmpty(); }
};

} // namespace scrivet
