#pragma once

#include "model/voice/VoiceAxis.h"
#include "voice/engine/PortraitBuilder.h"

#include <QString>
#include <optional>

// What the verdict picker of a gap says and does.
namespace scrivet::VoiceVerdictPicking {

// What pressing a segment hands to `choose`: nothing when the pressed
// verdict is the suggested one (the writer's override is cleared),
// otherwise the pressed verdict.
std::optional<VoiceVerdict> choice(const PortraitBuilder::Gap &gap, VoiceVerdict pressed);
// "Scrivet suggests this. Worth coaching toward." or "Worth coaching toward."
QString helpText(const PortraitBuilder::Gap &gap, VoiceVerdict verdict);
// "Leave, right for this kind of writing, your choice".
QString spokenLabel(const PortraitBuilder::Gap &gap, VoiceVerdict verdict);

} // namespace scrivet::VoiceVerdictPicking
