#pragma once

#include "brief/engine/RequirementsAudit.h"
#include "brief/engine/RubricStanding.h"

#include <QString>
#include <optional>

namespace scrivet {

class CritiqueResult;
class Project;

// What the brief views read off a project's records, computed afresh at each
// call: nothing is cached and nothing is written.
namespace briefLookups {

enum class ReadingField { rubricAssessment, requirementsAudit };

// The newest whole-draft reading of a live draft that carries the field, and
// whether its draft is the project's newest live draft
// (`Project::newestLiveDraft`).
struct WholeDraftReading {
    CritiqueResult *reading = nullptr;
    bool isCurrent = false;
};
WholeDraftReading latestWholeDraftReading(const Project &project, ReadingField field);

// None for a piece that is not an academic paper or a brief without criteria.
std::optional<RubricStanding> rubricStanding(const Project &project);

struct LatestAudit {
    RequirementsAudit audit;
    bool isCurrent = false;
    friend bool operator==(const LatestAudit &, const LatestAudit &) = default;
};
// The audit of the newest whole-draft reading that carries one; none when
// there is none or its JSON does not read.
std::optional<LatestAudit> latestRequirementsAudit(const Project &project);

// "Rubric" when a brief document is a rubric, else "Assignment".
QString briefKindLabel(const Project &project);

} // namespace briefLookups

} // namespace scrivet
