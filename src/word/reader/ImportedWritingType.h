#pragma once

#include "model/project/Mode.h"
#include "model/project/Modifier.h"
#include "model/project/WritingType.h"

#include <optional>
#include <set>

namespace scrivet {

class Project;

// The mode a writing type implies when no mode is known.
Mode modeForWritingType(WritingType type);
// The modifiers a writing type starts with.
std::set<Modifier> defaultModifiers(WritingType type);

// Applies an imported draft's classification to its project, unless the
// writer changed the writing type since `typeAtStart` (their choice wins).
// A detected student or academic type changes nothing but a missing mode;
// existing modifiers are never replaced. The caller saves the store.
void applyWritingType(Project &project, std::optional<WritingType> detectedType, std::optional<Mode> detectedMode,
                      const std::set<Modifier> &detectedModifiers, WritingType typeAtStart);

} // namespace scrivet
