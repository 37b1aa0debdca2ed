#pragma once

#include "voice/engine/PortraitBuilder.h"

#include <memory>
#include <optional>
#include <vector>

namespace scrivet {

// A portrait kept from one build to the next, redoing only what changed.
// Under new decisions alone (a verdict, the gap being listened for) only the
// gaps are placed again over the kept marks; a later moment keeps them too
// while ageing cannot change them, else they are folded again from the
// evidence as already sorted; only other evidence is sorted again. Evidence
// is told apart by identity: a list handed in is never
// changed afterwards. Every result equals PortraitBuilder::build of the same
// evidence, decisions and moment. Main thread only, like its callers.
class IncrementalPortrait {
public:
    using Evidence = std::shared_ptr<const std::vector<VoiceEvidenceItem>>;

    PortraitBuilder::Portrait build(const Evidence &evidence, const VoiceDecisions &decisions, const QDateTime &now);

private:
    Evidence m_evidence;
    PortraitBuilder::SortedEvidence m_sorted;
    // The moment the kept marks were folded at; none before the first fold.
    std::optional<QDateTime> m_foldedAt;
    PortraitBuilder::Portrait m_portrait;
};

} // namespace scrivet
