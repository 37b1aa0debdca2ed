#pragma once

#include <QString>
#include <optional>

namespace scrivet {

class CompositionTurn;
class Project;

// The last turns of the piece's composition discussion as the critique
// request hands them to the mentor: one "[WRITER] …" or "[MENTOR] …" line per
// turn, a flagged passage on a line of its own with the turn's text indented
// below it. None when the piece has no turn.
std::optional<QString> discussionTranscript(const Project &project);

// The number of turns the transcript covers at most.
inline constexpr int discussionTranscriptTurnLimit = 16;

// Whether the first turn goes before the second: by `orderIndex`, strictly.
bool compositionTurnOrder(const CompositionTurn &a, const CompositionTurn &b);

} // namespace scrivet
