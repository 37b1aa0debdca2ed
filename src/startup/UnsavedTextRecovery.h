#pragma once

#include "app/UnsavedTextFile.h"

#include <optional>

namespace scrivet {

class WorkspaceStore;

// Keeps the writer's draft text through a quit whose last save failed (the
// store held by another program, a full disk), in the file beside the store,
// and brings it back into its piece at the next launch. Main thread only.
namespace UnsavedTextRecovery {

// After the last save at a quit failed: writes the text of every piece and
// prompt whose paragraphs are still unsaved (and of the piece and prompt
// being worked on, when the piece itself is) to the file, beside the entries
// an earlier launch could not bring back. Logs a failure; true when the
// text is kept.
bool keep(WorkspaceStore &workspace, const UnsavedTextFile &file);

// Once the store is open: commits each kept text into its piece and prompt
// as the writer's typing would, saves, and removes from the file what was
// saved (at once, or after the next save that succeeds). A text whose piece
// or prompt is gone stays in the file. Gives the sentence that tells the
// writer what happened; none when nothing was kept or nothing changed.
std::optional<QString> restore(WorkspaceStore &workspace, const UnsavedTextFile &file);

} // namespace UnsavedTextRecovery

} // namespace scrivet
