#pragma once

#include "core/RawEnum.h"

#include <QString>

namespace scrivet {

// The beats of a piece: the sub-goals its material must satisfy before it is
// ready to draft. Four belong to each of the narrative, analytical and
// transactional modes; readiness belongs to all.
enum class BeatID {
    anchor,
    texture,
    stakes,
    resonance,
    claim,
    evidence,
    counterTension,
    throughLine,
    intent,
    recipient,
    substance,
    tone,
    readiness,
};

template <>
struct RawEnum<BeatID> {
    static constexpr RawCase<BeatID> cases[] = {
        {BeatID::anchor, "anchor"},
        {BeatID::texture, "texture"},
        {BeatID::stakes, "stakes"},
        {BeatID::resonance, "resonance"},
        {BeatID::claim, "claim"},
        {BeatID::evidence, "evidence"},
        {BeatID::counterTension, "counterTension"},
        {BeatID::throughLine, "throughLine"},
        {BeatID::intent, "intent"},
        {BeatID::recipient, "recipient"},
        {BeatID::substance, "substance"},
        {BeatID::tone, "tone"},
        {BeatID::readiness, "readiness"},
    };
};

// The beat's name as the mentor status sheet shows it ("Counter-tension").
QString displayTitle(BeatID beat);

} // namespace scrivet
