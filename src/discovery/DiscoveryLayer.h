#pragma once

#include "model/project/Mode.h"
#include "model/project/WritingType.h"

#include <QString>
#include <optional>

namespace scrivet {

// The five kinds of piece the hidden discovery calls (the per-turn quality
// layer and the harvest) each have a prompt for.
enum class DiscoveryLayer {
    narrative,
    analytical,
    coverLetter,
    letter,
    note,
};

// By mode, and for transactional pieces by writing type (a cover letter, a
// letter, and every other type as a note). None for artistic, reflective
// and ambiguous pieces.
std::optional<DiscoveryLayer> discoveryLayerFor(Mode mode, WritingType type);

// The quality layer's system prompt for the layer, as it is sent.
const QString &perTurnQualityPromptText(DiscoveryLayer layer);
// The harvest's system prompt for the layer, as it is sent.
const QString &harvestPromptText(DiscoveryLayer layer);

} // namespace scrivet
