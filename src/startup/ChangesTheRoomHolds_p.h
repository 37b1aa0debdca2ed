#pragma once

#include "app/UnsavedChangesFile.h"
#include "startup/UnsavedSnapshot.h"
#include "store/PendingRecords.h"

namespace scrivet::detail {

// How many changes the records hold: rows, deletions and links.
qint64 countOf(const store::PendingRecords &changes);

// Of the snapshot's other changes, those the room for a copy of `file`
// holds beside the entries' texts, in their order: the writer's own first,
// then the mentor's words, each the smaller first. Any thread.
store::PendingRecords changesTheRoomHolds(const UnsavedSnapshot &snapshot,
                                          const QList<UnsavedChangesFile::Entry> &entries,
                                          const UnsavedChangesFile &file);

} // namespace scrivet::detail
