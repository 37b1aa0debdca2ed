#pragma once

#include "model/voice/VoicePortraitReading.h"
#include "voice/engine/VoicePortraitMaterial.h"

#include <QFuture>

namespace scrivet {

// Writes the voice portrait and brief from the writer's material. Fails with
// LLMError.
class VoicePortraitWriting {
public:
    virtual ~VoicePortraitWriting() = default;
    virtual QFuture<VoicePortraitReading> writePortrait(const VoicePortraitMaterial &material) = 0;
};

} // namespace scrivet
