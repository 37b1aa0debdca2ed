#pragma once

#include "app/UnsavedChangesFile.h"
#include "startup/KeptEntries.h"
#include "startup/UnsavedCopy.h"
#include "startup/UnsavedSnapshot.h"

#include <optional>

namespace scrivet {

class WorkspaceStore;

// Keeps every change the store could not save (the store held by another
// program, a full disk) in the file beside the store, and brings it back at
// the next launch. Main thread only, but for write().
namespace UnsavedChangesRecovery {

// What is unsaved now: the text of every piece and prompt whose paragraphs
// are still unsaved (and of the piece and prompt being worked on, when the
// piece itself is), every other record change, new versions among them,
// and the clock's time.
UnsavedSnapshot unsaved(WorkspaceStore &workspace);

// The entries the file keeps now (an earlier launch's among them); none
// without it. A file that cannot be read whole is kept in the folder for
// files put aside first, so that the text written next may take its place;
// until then it stays where it was read. Any thread.
KeptEntries keptEntries(const UnsavedChangesFile &file);
// The entries `kept` with the snapshot's: a draft's text takes the place of
// the one kept for the same piece and prompt, another text is added once,
// and the texts of a piece or prompt the snapshot deletes for good go.
// Any thread.
QList<UnsavedChangesFile::Entry> entriesWith(const UnsavedSnapshot &snapshot, QList<UnsavedChangesFile::Entry> kept);
// Writes the entries to the file with the snapshot's other changes and
// time; on a full disk into the room kept for it, and when that cannot hold
// it all, the entries with what it holds of the other changes, the
// writer's own before the mentor's words, counting those left out. Gives
// the bytes of a copy of it all, also when the room held a part, and how
// many changes that part left out. Any thread. Throws FileError.
UnsavedCopy write(const UnsavedSnapshot &snapshot, const QList<UnsavedChangesFile::Entry> &entries,
                  const UnsavedChangesFile &file);
// The bytes of the copy of the entries and the snapshot's other changes and
// time that write() makes where the file holds it whole. Any thread.
qint64 sizeOfCopy(const UnsavedSnapshot &snapshot, const QList<UnsavedChangesFile::Entry> &entries,
                  const UnsavedChangesFile &file);

// After the last save at a quit failed: writes what is unsaved (over the
// entries `kept`, read from the file when none are given) to the file.
// When it cannot be written, leaves the mark that tells the next launch (a
// file read in part stays where it is, for that launch to read again).
// Logs a failure; true when the changes are kept.
bool keep(const UnsavedSnapshot &snapshot, const UnsavedChangesFile &file,
          const std::optional<QList<UnsavedChangesFile::Entry>> &kept = std::nullopt);

// Once the store is open: brings the kept records back (the writer's values
// win whole over the record's row; one whose piece is gone is named lost, a
// new version whose text the draft does not hold is named as kept as a
// version, one whose piece is gone or goes with this launch's purge of the
// Trash comes back as its text), commits each kept draft text into its
// piece and prompt as the writer's typing would, keeps each version text (an
// earlier build's file keeps versions so) as a version, puts the texts whose
// piece or prompt is gone (or goes with this launch's purge of the Trash)
// into a new piece (one per piece), saves, and removes the file (at once, or
// after the next save that succeeds). The texts of a piece or prompt the
// kept changes delete for good go with it. A file that cannot be read whole,
// or holds changes that cannot be read (a paragraph's record among them: the
// file keeps paragraphs only as their piece's text), stays where it is
// until the save holds what came back, and then goes aside; when the save
// fails, a copy of what came back takes its place until a save succeeds,
// or, where that cannot be written, it stays there for the next launch to
// read again, and goes aside after that save. Gives the sentence that
// tells the writer what happened (a piece in the Trash named so), also when
// the last quit could not keep its changes; none when nothing was kept or
// nothing changed.
std::optional<QString> restore(WorkspaceStore &workspace, const UnsavedChangesFile &file);

} // namespace UnsavedChangesRecovery

} // namespace scrivet
