#pragma once

#include "app/UnsavedChangesFile.h"

namespace scrivet {

// What the file beside the store keeps, read for the next write over it: its
// entries and, when it could not be read whole, where it is kept aside so
// that the text written never takes its place. Until that text is written,
// the file kept aside is the only place that keeps its own: it goes back
// where it was read from when the write does not happen.
struct KeptEntries {
    QList<UnsavedChangesFile::Entry> entries;
    // Where the file is kept aside; empty when it stays in its place.
    QString aside;
    // Where it was read from (the file or its temporary file).
    QString readFrom;
};

} // namespace scrivet
