#pragma once

#include "model/project/Mode.h"
#include "model/project/WritingType.h"

#include <QString>

namespace scrivet {

// The six system prompts of the mentor's turns, one per kind of piece.
enum class DiscoveryMentorPrompt {
    narrative,
    analytical,
    poem,
    note,
    letter,
    coverLetter,
};

// The prompt for a piece: by mode, and for transactional pieces by writing
// type. Reflective and ambiguous pieces are interviewed as narrative ones.
DiscoveryMentorPrompt discoveryMentorPromptFor(Mode mode, WritingType type);

// The prompt's text as it is sent, read from the program's resources.
const QString &discoveryMentorPromptText(DiscoveryMentorPrompt prompt);

} // namespace scrivet
