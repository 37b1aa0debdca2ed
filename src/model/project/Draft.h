#pragma once

#include "core/Clock.h"
#include "model/project/DraftKind.h"
#include "model/project/MintTrigger.h"
#include "model/project/Phase.h"
#include "model/project/Project.h"
#include "store/Context.h"

#include <set>

namespace scrivet {

class CritiqueResult;

// One saved version of the text of a piece, for one prompt of a project.
class Draft final : public store::Record {
    SCRIVET_RECORD(Draft)

public:
    // As read from the store.
    Draft();
    // A fresh id, createdAt and updatedAt at the clock's time, not "not in my
    // voice", no critiques.
    Draft(DraftKind kind, QString body, qint64 version, const Clock &clock);

    store::Field<QString> kind{this};
    store::Field<QString> body{this};
    store::Field<qint64> version{this};
    store::Field<QDateTime> createdAt{this};
    store::Field<QDateTime> updatedAt{this};
    store::Field<std::optional<QUuid>> promptID{this};
    store::Field<std::optional<double>> registerBaseline{this};
    store::Field<std::optional<QDateTime>> deletedAt{this};
    store::Field<std::optional<QString>> changeSummary{this};
    store::Field<bool> notInMyVoice{this, false};
    store::Field<std::optional<QString>> mintTriggerRaw{this};
    store::Field<std::optional<qint64>> parentVersion{this};
    store::Field<std::optional<QString>> visitedPhasesRaw{this};
    store::Field<std::optional<QDateTime>> finalizedAt{this};
    store::ToOne<Project> project{this};

    // The readings of this version; deleting the draft deletes them.
    store::ToMany<class CritiqueResult> critiques{this, "draft"};

    // The newest reading of the whole paper: of the readings without a stored
    // section scope, the one created last; of equal dates the first in stored
    // order. None when every reading is of a section, or there is none.
    // Defined with the project's lookups (ProjectLookups.cpp).
    CritiqueResult *latestWholePaperCritique() const;

    // `kind` read as a DraftKind; a stored text that names none gives none.
    std::optional<DraftKind> draftKind() const;
    std::optional<MintTrigger> mintTrigger() const;
    // "Initial draft." for version 1 without a trigger, "Snapshot taken." for
    // a later one, else the trigger's description.
    QString versionDescription() const;

    // Adds the phase to the visited phases; writes only when it was missing,
    // and not when undecodable stored text cannot be kept beside the store.
    void markPhaseVisited(Phase phase);

    // A JSON array of phase raw strings; unknown strings are skipped and text
    // that is not an array of strings gives the empty set.
    static std::set<Phase> decodeVisitedPhases(const std::optional<QString> &raw);
    // Sorted raw strings as compact JSON; the empty set gives no value.
    static std::optional<QString> encodeVisitedPhases(const std::set<Phase> &phases);
};

} // namespace scrivet
