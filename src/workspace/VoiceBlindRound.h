#pragma once

#include "model/voice/VoiceSittingContent.h"

#include <QString>
#include <optional>

namespace scrivet {

// The blind-test round on screen: a plain paragraph, the writer's kept
// rewrite of it and the mentor's rewrite from the brief alone. Never stored.
struct VoiceBlindRound {
    VoiceSittingContent::ParagraphSource source;
    QString writers;
    // None until the model has answered.
    std::optional<QString> scrivet;
    bool failed = false;
    bool writersOnLeft = false;
    // The writer's pick: true when the paragraph claimed was their own.
    std::optional<bool> spotted;
    // Which round this is; a late answer is matched to its round by it.
    quint64 generation = 0;

    friend bool operator==(const VoiceBlindRound &, const VoiceBlindRound &) = default;
};

} // namespace scrivet
