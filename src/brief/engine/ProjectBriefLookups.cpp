/*
 * Derives a project's rubric standing and latest requirements audit from the critiques of its live
 * drafts. Both lookups share one search for the newest reading that carries the wanted field, then
 * decode that field and pass on whether the reading's draft is current. The label lookup is
 * separate and looks only at the roles of the brief documents.
 */
#include "brief/engine/ProjectBriefLookups.h"

#include "brief/engine/AcademicPaper.h"
#include "model/brief/BriefDocument.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"

namespace scrivet::briefLookups {

using namespace Qt::StringLiterals;

namespace {

bool carries(const CritiqueResult &reading, ReadingField field)
{
    switch (field) {
    case ReadingField::rubricAssessment: return reading.rubricAssessmentJSON().has_value();
    case ReadingField::requirementsAudit: return reading.requirementsAuditJSON().has_value();
    }
    return false;
}

} // namespace

WholeDraftReading latestWholeDraftReading(const Project &project, ReadingField field)
{
    CritiqueResult *latest = nullptr;
    for (Draft *draft : project.liveDrafts()) {
        for (CritiqueResult *reading : draft->critiques()) {
            // A reading with a section scope is passed over even when it is newer.
            if (!carries(*reading, field) || reading->sectionScopeJSON().has_value())
                continue;
            // The strict comparison keeps the first one found when times are equal.
            if (!latest || reading->createdAt() > latest->createdAt())
                latest = reading;
        }
    }
    if (!latest)
        return {};
    const Draft *newest = project.newestLiveDraft();
    const Draft *readDraft = latest->draft();
    // If either draft is missing, the reading counts as not current.
    return {latest, newest && readDraft && newest->id() == readDraft->id()};
}

std::optional<RubricStanding> rubricStanding(const Project &project)
{
    if (!isAcademicPaper(project))
        return std::nullopt;
    const WholeDraftReading found = latestWholeDraftReading(project, ReadingField::rubricAssessment);
    // Stays unset when there is no reading; a reading whose assessment gives no value passes an
    // empty list instead, so the two cases remain distinct.
    std::optional<std::vector<CritiqueRubricLine>> lines;
    if (found.reading)
        lines = found.reading->rubricAssessment().value_or(std::vector<CritiqueRubricLine>());
    return RubricStanding::make(BriefDocument::mergedChecklist(project), lines, found.isCurrent);
}

std::optional<LatestAudit> latestRequirementsAudit(const Project &project)
{
    const WholeDraftReading found = latestWholeDraftReading(project, ReadingField::requirementsAudit);
    if (!found.reading)
        return std::nullopt;
    // The JSON is present here because the search accepts only readings that carry it.
    std::optional<RequirementsAudit> audit =
        RequirementsAudit::decoded(found.reading->requirementsAuditJSON()->toUtf8());
    if (!audit)
        return std::nullopt;
    return LatestAudit{std::move(*audit), found.isCurrent};
}

QString briefKindLabel(const Project &project)
{
    for (const BriefDocument *document : project.briefDocuments()) {
        if (document->role() == BriefRole::rubric)
            return u"Rubric"_s;
    }
    return u"Assignment"_s;
}

} // namespace scrivet::briefLookups
