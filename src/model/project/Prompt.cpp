/*
 * Creates prompts, describes their stored fields to the store and translates their phase between
 * enum and raw string. A new prompt gets its id first, then its field values, then its link to the
 * project. The entity description names each stored field once and marks the project as owner.
 */
#include "model/project/Prompt.h"

#include "core/Text.h"
#include "core/Uuid.h"

namespace scrivet {

Prompt::Prompt() = default;

Prompt::Prompt(QString text, std::optional<qint64> wordLimit, qint64 orderIndex, Phase phase, Project *project,
               const Clock &clock)
    : store::Record(newUuid())
{
    // The parameters hide the fields of the same name, so `this->` is needed to reach the fields.
    this->text.load(std::move(text));
    this->wordLimit.load(wordLimit);
    this->orderIndex.load(orderIndex);
    currentPhaseRaw.load(rawValue(phase));
    createdAt.load(clock.now());
    this->project.set(project);
}

std::unique_ptr<Prompt> Prompt::firstPromptOf(Project *project, const Clock &clock)
{
    // Returns null when the piece is past discovery or has only a blank seed, so callers must
    // check the result.
    if (project->currentPhase() != Phase::discovery || text::isBlank(project->seedText()))
        return nullptr;
    return std::make_unique<Prompt>(project->seedText(), std::nullopt, 0, Phase::discovery, project, clock);
}

const store::Entity &Prompt::staticEntity()
{
    // Built on the first call and shared by later ones.
    static const store::Entity entity = store::EntityBuilder<Prompt>(QStringLiteral("Prompt"))
                                            .field("text", &Prompt::text)
                                            .field("wordLimit", &Prompt::wordLimit)
                                            .field("orderIndex", &Prompt::orderIndex)
                                            .field("createdAt", &Prompt::createdAt)
                                            .field("currentPhaseRaw", &Prompt::currentPhaseRaw, store::schemaDefault)
                                            .field("draftVersionHighWater", &Prompt::draftVersionHighWater)
                                            .ownedBy("project", &Prompt::project)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(Prompt)

Phase Prompt::currentPhase() const
{
    return phaseOrDiscovery(currentPhaseRaw());
}

void Prompt::setCurrentPhase(Phase phase)
{
    currentPhaseRaw.set(rawValue(phase));
}

} // namespace scrivet
