/*
 * Reduces live records to ids and later looks them up again, giving none rather than half an
 * answer.
 */
#include "workspace/PieceScope.h"

#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"

namespace scrivet {

PieceScope PieceScope::of(const Project &project, const Prompt *prompt)
{
    return PieceScope{project.id(), prompt ? std::optional(prompt->id()) : std::nullopt};
}

std::optional<PieceScope::Records> PieceScope::resolve(store::Context &context) const
{
    auto *project = context.object<Project>(projectID);
    if (!project || project->isDeleted())
        return std::nullopt;
    // A scope without a prompt resolves to the piece and a null prompt, which callers must tell
    // apart from none.
    if (!promptID)
        return Records{project, nullptr};
    auto *prompt = context.object<Prompt>(*promptID);
    if (!prompt || prompt->isDeleted() || prompt->project() != project)
        return std::nullopt;
    return Records{project, prompt};
}

} // namespace scrivet
