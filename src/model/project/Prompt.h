#pragma once

#include "core/Clock.h"
#include "model/project/Phase.h"
#include "model/project/Project.h"
#include "store/Context.h"

#include <memory>

namespace scrivet {

// One prompt (question or assignment) of a project. Records of one prompt
// carry its id in their `promptID`.
class Prompt final : public store::Record {
    SCRIVET_RECORD(Prompt)

public:
    // As read from the store.
    Prompt();
    // A new id and createdAt from the clock; the prompt is put on the project.
    Prompt(QString text, std::optional<qint64> wordLimit, qint64 orderIndex, Phase phase, Project *project,
           const Clock &clock);

    // The first prompt of a piece just started: only for a piece started in
    // discovery whose seed text is not blank; its text is the seed as typed.
    static std::unique_ptr<Prompt> firstPromptOf(Project *project, const Clock &clock);

    store::Field<QString> text{this};
    store::Field<std::optional<qint64>> wordLimit{this};
    store::Field<qint64> orderIndex{this};
    store::Field<QDateTime> createdAt{this};
    store::Field<QString> currentPhaseRaw{this, QStringLiteral("discovery")};
    // The highest version number ever given to a draft of this prompt, so a
    // number is never given again after its draft was deleted for good.
    // Absent in stores written before it was kept.
    store::Field<std::optional<qint64>> draftVersionHighWater{this};
    store::ToOne<Project> project{this};

    // "assembly" and "composition" give those phases; anything else discovery.
    Phase currentPhase() const;
    void setCurrentPhase(Phase phase);
};

} // namespace scrivet
