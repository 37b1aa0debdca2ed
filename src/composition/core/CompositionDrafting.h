#pragma once

#include "composition/core/CompositionTask.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

class CompositionViewModel;
class Project;

// The Composition room's first drafts and re-drafts: the draft written from
// the discovery material or seeded from the assembly, the re-draft from the
// Concept room, and the mentor's hand-off note after a first draft; with the
// running generation and hand-off and whether the draft is written from the
// voice brief. Owned by the room's view model, which forwards here and tells
// its readers when a setter reports a change. Main thread only.
class CompositionDrafting final {
public:
    explicit CompositionDrafting(CompositionViewModel &model);
    CompositionDrafting(const CompositionDrafting &) = delete;
    CompositionDrafting &operator=(const CompositionDrafting &) = delete;

    // ---- State: each setter returns whether the value changed ----------

    const bool &draftingFromVoiceBrief() const { return m_draftingFromVoiceBrief; }
    bool setDraftingFromVoiceBrief(const bool &value);
    const std::optional<CompositionTask> &generationTask() const { return m_generationTask; }
    bool setGenerationTask(const std::optional<CompositionTask> &value);
    const std::optional<CompositionTask> &handoffTask() const { return m_handoffTask; }
    bool setHandoffTask(const std::optional<CompositionTask> &value);

    // ---- Operations ------------------------------------------------------

    void startDraftGeneration(Project &project);
    void startReDraftFromConcept(Project &project);
    void seedDraftFromAssembly(Project &project);
    void startDraftHandoff(Project &project);
    // Cancels the generation; returns whether a draft was being written
    // (the room's phase is then the caller's to settle).
    bool cancelGeneration();

private:
    // Asks for a draft of `promptID` and, once it arrives non-empty for a piece
    // and prompt that still exist, hands it to `land` (defined with its callers).
    template <typename Land>
    void runDraftGeneration(Project &project, const std::optional<QUuid> &promptID, Land land);
    // A first draft or re-draft failed with `sentence`: the failure view
    // while there are no paragraphs, else the draft with the sentence told.
    void showDraftGenerationFailure(const QString &sentence);

    CompositionViewModel &m_model;
    bool m_draftingFromVoiceBrief = false;
    std::optional<CompositionTask> m_generationTask;
    std::optional<CompositionTask> m_handoffTask;
};

} // namespace scrivet
