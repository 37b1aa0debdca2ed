#pragma once

#include "model/discovery/BeatMap.h"
#include "model/discovery/PendingProposal.h"
#include "model/discovery/PriorTurn.h"
#include "model/discovery/RuledOutHypothesis.h"
#include "model/discovery/Stakes.h"
#include "model/project/AddresseeShape.h"
#include "model/project/LengthClass.h"
#include "model/project/Mode.h"
#include "model/project/Modifier.h"
#include "model/project/TimePressure.h"
#include "model/project/WritingType.h"

#include <QString>
#include <optional>
#include <set>
#include <vector>

namespace scrivet {

// The project's facts sent with every request of the discovery interview: the
// piece's classification, the mentor context's beat map, focus and
// reclassification state, and the conversation so far. Never stored.
struct ProjectContext {
    WritingType type = WritingType::studentApplication;
    Mode mode = Mode::ambiguous;
    std::set<Modifier> modifiers;
    std::optional<LengthClass> lengthClass;
    std::optional<AddresseeShape> addresseeShape;
    std::optional<QString> addresseeDescriptor;
    std::optional<QString> objective;
    std::optional<QString> promptAnchor;
    std::optional<Stakes> stakes;
    TimePressure timePressure = TimePressure::none;
    bool publicFacing = false;
    std::optional<QString> reversibility;
    bool askedForReview = false;
    bool doorHypothesisFlag = false;
    // Empty when there is no mentor context.
    BeatMap beatSatisfactionMap;
    std::optional<BeatID> currentFocus;
    // The interview so far, in order; blank turns left out.
    std::vector<PriorTurn> priorTurns;
    std::optional<PendingProposal> pendingProposal;
    std::vector<RuledOutHypothesis> ruledOutHypotheses;

    friend bool operator==(const ProjectContext &, const ProjectContext &) = default;
};

} // namespace scrivet
