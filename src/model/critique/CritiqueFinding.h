#pragma once

#include "model/critique/FindingCategory.h"
#include "store/Context.h"

#include <QList>
#include <QUuid>
#include <optional>
#include <vector>

namespace scrivet {

class CritiqueResult;
class Project;

// A numbered, load-bearing observation on the draft. It belongs to a reading
// (`critique`) or, as passage feedback, directly to a project (`project`).
class CritiqueFinding final : public store::Record {
    SCRIVET_RECORD(CritiqueFinding)

public:
    struct Observation {
        qint64 number = 0;
        FindingCategory category = FindingCategory::structural;
        std::optional<qint64> paragraphAnchor;
        std::optional<QString> quotedSubstring;
        QString summary;
        QString readerImpact;
        QString recommendation;
        std::optional<qint64> confidenceScore;
        std::optional<qint64> noteAnchor;
    };

    // The findings of one passage-feedback run, or a lone finding without a
    // session (no sessionID).
    struct PassageGroup {
        std::optional<QUuid> sessionID;
        QList<CritiqueFinding *> findings;
    };

    CritiqueFinding();
    // A new finding: not pinned, no note, not dismissed.
    CritiqueFinding(const QUuid &id, Observation observation, const QDateTime &createdAt);

    store::Field<qint64> number{this};
    store::Field<QString> categoryRaw{this};
    store::Field<std::optional<qint64>> paragraphAnchor{this};
    store::Field<std::optional<QString>> quotedSubstring{this};
    store::Field<QString> summary{this};
    store::Field<QString> readerImpact{this};
    store::Field<QString> recommendation{this};
    store::Field<std::optional<QString>> writerNote{this};
    store::Field<bool> isPinned{this, false};
    store::Field<std::optional<QDateTime>> dismissedAt{this};
    store::Field<std::optional<qint64>> confidenceScore{this};
    store::Field<std::optional<qint64>> noteAnchor{this};
    store::Field<QDateTime> createdAt{this};
    store::ToOne<CritiqueResult> critique{this};
    store::ToOne<Project> project{this};
    store::Field<std::optional<QUuid>> passageSessionID{this};

    // Any unknown raw string reads as structural.
    FindingCategory category() const;

    // Passage findings grouped by run: each group's findings by number, the
    // groups by their earliest finding; groups that start at the same moment
    // keep the stored order of their first findings.
    static std::vector<PassageGroup> passageGroups(const QList<CritiqueFinding *> &passageFindings);
};

} // namespace scrivet
