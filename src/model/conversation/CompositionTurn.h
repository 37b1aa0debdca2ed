#pragma once

#include "core/Clock.h"
#include "model/conversation/RevisionScope.h"
#include "store/Context.h"

#include <QUuid>
#include <optional>

namespace scrivet {

class Project;

// One turn of the Composition room's conversation, with the passage it is
// about and a revision the mentor proposed with it.
class CompositionTurn final : public store::Record {
    SCRIVET_RECORD(CompositionTurn)

public:
    static constexpr bool promptScoped = true;

    CompositionTurn();
    CompositionTurn(QString speakerRaw, QString text, qint64 orderIndex, std::optional<QUuid> promptID,
                    std::optional<QString> quotedExcerpt, bool isDraftHandoff, const Clock &clock);

    // "mentor" or "writer"; read through InterviewSpeaker's raw strings.
    store::Field<QString> speakerRaw{this};
    store::Field<QString> text{this};
    store::Field<qint64> orderIndex{this};
    store::Field<QDateTime> createdAt{this};
    store::Field<std::optional<QUuid>> promptID{this};
    store::Field<std::optional<QString>> quotedExcerpt{this};
    store::Field<std::optional<QString>> proposedRevision{this};
    store::Field<bool> revisionApplied{this, false};
    store::Field<std::optional<QString>> revisionScopeRaw{this};
    store::Field<std::optional<QString>> draftFingerprint{this};
    store::Field<bool> isDraftHandoff{this, false};
    store::ToOne<Project> project{this};

    // The scope text read back; no value when absent or unreadable.
    std::optional<RevisionScope> revisionScope() const;
    void setRevisionScope(const std::optional<RevisionScope> &scope);

    // One more than the largest orderIndex among all of the project's
    // composition turns, whatever their prompt; 0 for the first.
    static qint64 nextOrderIndex(const Project &project);
};

} // namespace scrivet
