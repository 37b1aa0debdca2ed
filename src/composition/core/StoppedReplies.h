#pragma once

#include <QUuid>

namespace scrivet {

class Preferences;

// The writer's questions whose reply the writer stopped before any of it
// was kept, noted in the preferences so that the room, shown again after a
// trip elsewhere or a relaunch, tells a stopped reply from one a quit cut
// off. Kept by the question's id, the newest `kept` only; a store from a
// build that noted none reads as before. Main thread only.
namespace StoppedReplies {

inline constexpr const char *preferenceKey = "composition.stoppedReplies";
inline constexpr int kept = 50;

void remember(Preferences &preferences, const QUuid &writerTurnID);
// A reply asked for the question again: whatever ends it says so itself.
void forget(Preferences &preferences, const QUuid &writerTurnID);
bool isStopped(const Preferences &preferences, const QUuid &writerTurnID);

} // namespace StoppedReplies
} // namespace scrivet
