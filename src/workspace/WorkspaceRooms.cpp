/*
 * Turns a phase or a location into a room, notes on the piece when its last room changed, and
 * saves that note either at once or after a running write.
 */
#include "workspace/WorkspaceRooms.h"

#include "model/project/Project.h"
#include "store/Context.h"
#include "workspace/WorkspaceSave.h"

namespace scrivet {

ProjectRoom roomOf(Phase phase)
{
    return phase == Phase::discovery ? ProjectRoom::concept_ : ProjectRoom::composition;
}

bool recordRoomShown(Project &piece, WorkspaceLocation location, Phase phase)
{
    std::optional<ProjectRoom> room;
    if (location == WorkspaceLocation::critique)
        room = ProjectRoom::critique;
    else if (location == WorkspaceLocation::workshop)
        room = roomOf(phase);
    // The library, the trash and the other locations leave `room` empty, so visiting them keeps
    // the piece's last room.
    if (!room || piece.lastVisitedRoom() == room)
        return false;
    piece.setLastVisitedRoom(*room);
    return true;
}

void saveRoomMove(store::Context &context, QStringView category)
{
    if (context.isWriting())
        context.saveSoon();
    else
        saveWorkspace(context, category);
}

} // namespace scrivet
