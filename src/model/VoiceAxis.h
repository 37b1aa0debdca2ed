/*
 * An enum and the table that gives each of its cases a raw string, in the same order as the cases.
 */
#pragma once

#include "core/RawEnum.h"

namespace scrivet {

// The ten axes the Voice Lab places the writer's prose on, in case order.
enum class VoiceAxis {
    plainOrnate,
    hedgedCommitted,
    clippedRolling,
    coolWarm,
    concreteAbstract,
    absentPresent,
    earnestWry,
    directOblique,
    formalConversational,
    compressedUnfolded,
};

// The strings are written out by hand, so renaming an enumerator does not change its text, and a
// new enumerator needs its own row: the language does not check one list against the other.
template <>
struct RawEnum<VoiceAxis> {
    static constexpr RawCase<VoiceAxis> cases[] = {
        {VoiceAxis::plainOrnate, "plainOrnate"},
        {VoiceAxis::hedgedCommitted, "hedgedCommitted"},
        {VoiceAxis::clippedRolling, "clippedRolling"},
        {VoiceAxis::coolWarm, "coolWarm"},
        {VoiceAxis::concreteAbstract, "concreteAbstract"},
        {VoiceAxis::absentPresent, "absentPresent"},
        {VoiceAxis::earnestWry, "earnestWry"},
        {VoiceAxis::directOblique, "directOblique"},
        {VoiceAxis::formalConversational, "formalConversational"},
        {VoiceAxis::compressedUnfolded, "compressedUnfolded"},
    };
};

} // namespace scrivet
