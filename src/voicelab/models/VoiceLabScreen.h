#pragma once

#include "model/voice/VoiceDecisions.h"

#include <optional>

namespace scrivet {

// The steps of the sitting, in the order it walks them.
enum class VoiceSittingStep { pairs, paragraphs, smallPage, reserve, refusals };

// The Voice Lab screen on view. `finding` is set for `mirror` only, `step`
// for `sittingAt` only; two screens are equal when the case and its payload
// are.
struct VoiceLabScreen {
    enum class Kind { mirror, sittingAt, entry, sitting, portrait, hunch, tray, admire, blindTest };

    Kind kind = Kind::entry;
    std::optional<VoiceDecisions::MirrorFinding> finding;
    std::optional<VoiceSittingStep> step;

    static VoiceLabScreen of(Kind kind) { return {kind, std::nullopt, std::nullopt}; }
    static VoiceLabScreen mirror(VoiceDecisions::MirrorFinding finding)
    {
        return {Kind::mirror, std::move(finding), std::nullopt};
    }
    static VoiceLabScreen sittingAt(VoiceSittingStep step) { return {Kind::sittingAt, std::nullopt, step}; }

    friend bool operator==(const VoiceLabScreen &, const VoiceLabScreen &) = default;
};

} // namespace scrivet
