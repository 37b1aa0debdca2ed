#pragma once

#include "model/AddresseeShape.h"
#include "model/BeatMap.h"
#include "model/LengthClass.h"
#include "model/Mode.h"
#include "model/Modifier.h"
#include "model/PendingProposal.h"
#include "model/PriorTurn.h"
#include "model/RuledOutHypothesis.h"
#include "model/Stakes.h"
#include "model/TimePressure.h"
#include "model/WritingType.h"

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
