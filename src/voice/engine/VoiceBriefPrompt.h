#pragma once

#include "model/project/Mode.h"
#include "model/voice/VoicePortraitReading.h"

#include <QString>
#include <optional>

namespace scrivet {

// The voice brief as labelled lines for a model to write from: the non-blank
// fields, the mode notes that match `mode` (all without one), the dos and
// don'ts, and the exemplars that do not occur inside `exclude`.
QString promptText(const VoicePortraitReading::Brief &brief, std::optional<Mode> mode,
                   const std::optional<QString> &exclude);

} // namespace scrivet
