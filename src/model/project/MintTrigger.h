#pragma once

#include "core/RawEnum.h"

#include <QString>

namespace scrivet {

// Why a draft version was made.
enum class MintTrigger {
    reDraftFromConcept,
    startNewVersion,
    saveAsVersion,
    preCritiqueAuto,
    postCritiqueEdits,
    markedFinal,
};

template <>
struct RawEnum<MintTrigger> {
    static constexpr RawCase<MintTrigger> cases[] = {
        {MintTrigger::reDraftFromConcept, "reDraftFromConcept"}, {MintTrigger::startNewVersion, "startNewVersion"},
        {MintTrigger::saveAsVersion, "saveAsVersion"},           {MintTrigger::preCritiqueAuto, "preCritiqueAuto"},
        {MintTrigger::postCritiqueEdits, "postCritiqueEdits"},   {MintTrigger::markedFinal, "markedFinal"},
    };
};

// The one-line description where versions are listed ("Snapshot taken.").
QString description(MintTrigger trigger);

} // namespace scrivet
