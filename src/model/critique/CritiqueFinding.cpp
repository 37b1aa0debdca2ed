/*
 * Describes how a finding is stored, fills a new one from an observation and sorts passage
 * feedback into groups. The category is kept as a raw string and turned into an enum value when
 * category() is called. Grouping works on pointers in two passes: creation date decides the order
 * of the groups, then the number decides the order inside a group.
 */
#include "model/critique/CritiqueFinding.h"

#include "model/critique/CritiqueResult.h"
#include "model/project/Project.h"

#include <algorithm>

namespace scrivet {

using namespace Qt::StringLiterals;

const store::Entity &CritiqueFinding::staticEntity()
{
    // Two owners are declared because a finding hangs from a reading or directly from a project.
    // The constructor sets neither, nor the passage session, so these are filled in after
    // construction.
    static const store::Entity entity = store::EntityBuilder<CritiqueFinding>(u"CritiqueFinding"_s)
                                            .field("number", &CritiqueFinding::number)
                                            .field("categoryRaw", &CritiqueFinding::categoryRaw)
                                            .field("paragraphAnchor", &CritiqueFinding::paragraphAnchor)
                                            .field("quotedSubstring", &CritiqueFinding::quotedSubstring)
                                            .field("summary", &CritiqueFinding::summary)
                                            .field("readerImpact", &CritiqueFinding::readerImpact)
                                            .field("recommendation", &CritiqueFinding::recommendation)
                                            .field("writerNote", &CritiqueFinding::writerNote)
                                            .field("isPinned", &CritiqueFinding::isPinned, store::schemaDefault)
                                            .field("dismissedAt", &CritiqueFinding::dismissedAt)
                                            .field("confidenceScore", &CritiqueFinding::confidenceScore)
                                            .field("noteAnchor", &CritiqueFinding::noteAnchor)
                                            .field("createdAt", &CritiqueFinding::createdAt)
                                            .ownedBy("critique", &CritiqueFinding::critique)
                                            .ownedBy("project", &CritiqueFinding::project)
                                            .field("passageSessionID", &CritiqueFinding::passageSessionID)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(CritiqueFinding)

CritiqueFinding::CritiqueFinding() = default;

CritiqueFinding::CritiqueFinding(const QUuid &id, Observation observation, const QDateTime &createdAt)
    : store::Record(id)
{
    number.load(observation.number);
    // Stored as text, so a string that matches no known category can stay in the field unchanged
    // while category() still returns a usable value.
    categoryRaw.load(rawValue(observation.category));
    paragraphAnchor.load(observation.paragraphAnchor);
    quotedSubstring.load(std::move(observation.quotedSubstring));
    summary.load(std::move(observation.summary));
    readerImpact.load(std::move(observation.readerImpact));
    recommendation.load(std::move(observation.recommendation));
    confidenceScore.load(observation.confidenceScore);
    noteAnchor.load(observation.noteAnchor);
    this->createdAt.load(createdAt);
}

FindingCategory CritiqueFinding::category() const
{
    return findingCategoryOrStructural(categoryRaw());
}

std::vector<CritiqueFinding::PassageGroup>
CritiqueFinding::passageGroups(const QList<CritiqueFinding *> &passageFindings)
{
    // Sorting a copy leaves the caller's list in its own order. The pointers are dereferenced
    // without a check, so the list must hold no null entries. Dismissed findings are grouped too,
    // as nothing here filters them out.
    QList<CritiqueFinding *> byDate = passageFindings;
    std::stable_sort(byDate.begin(), byDate.end(), [](const CritiqueFinding *a, const CritiqueFinding *b) {
        return a->createdAt() < b->createdAt();
    });

    // Built in the order of each group's earliest finding, ties in stored
    // order, so no later sort of the groups is needed.
    std::vector<PassageGroup> groups;
    for (CritiqueFinding *finding : byDate) {
        const std::optional<QUuid> session = finding->passageSessionID();
        // A finding without a session skips the search and so gets a group of its own. When there
        // is a session, it holds a value and cannot equal the empty sessionID of a lone group. For
        // example, findings dated 1 (session A), 2 (no session) and 3 (session A) give two groups:
        // A with the first and third, then the lone second.
        auto group = session
            ? std::find_if(groups.begin(), groups.end(), [&](const PassageGroup &g) { return g.sessionID == session; })
            : groups.end();
        if (group == groups.end())
            groups.push_back(PassageGroup{session, {finding}});
        else
            group->findings.append(finding);
    }
    // This pass must come after the grouping, which needs date order. If A's findings dated 1 and
    // 3 have numbers 2 and 1, they swap places here, but the group keeps the position its earliest
    // date gave it. Equal numbers stay in date order.
    for (PassageGroup &group : groups) {
        std::stable_sort(group.findings.begin(), group.findings.end(),
                         [](const CritiqueFinding *a, const CritiqueFinding *b) { return a->number() < b->number(); });
    }
    return groups;
}

} // namespace scrivet
