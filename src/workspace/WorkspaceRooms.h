#pragma once

#include "model/project/Phase.h"
#include "model/project/ProjectRoom.h"
#include "workspace/WorkspaceLocation.h"

#include <QStringView>

namespace scrivet {

class Project;
namespace store {
class Context;
}

// The workshop's room for a phase: the concept room for discovery, the
// composition room for assembly and composition.
ProjectRoom roomOf(Phase phase);

// Records the room `location` shows the piece in, in `phase`, as its last
// room; whether that changed it.
bool recordRoomShown(Project &piece, WorkspaceLocation location, Phase phase);

// The save of a move between rooms, which does not wait for a write under
// way (a long reply being stored): the move's change follows it.
void saveRoomMove(store::Context &context, QStringView category);

} // namespace scrivet
