#pragma once

#include "composition/core/CompositionTask.h"

#include <QString>
#include <optional>

namespace scrivet {

class CompositionViewModel;

// The whole-draft reading run from the Composition room's margin: whether it
// runs, its task and the sentence of the run that failed. The reading is
// stored for the piece and prompt it started from. Owned by the room's view
// model, which forwards here and tells its readers when a setter reports a
// change. Main thread only.
class CompositionInlineCritique final {
public:
    explicit CompositionInlineCritique(CompositionViewModel &model);
    CompositionInlineCritique(const CompositionInlineCritique &) = delete;
    CompositionInlineCritique &operator=(const CompositionInlineCritique &) = delete;

    // ---- State: each setter returns whether the value changed ----------

    const bool &inlineCritiqueStreaming() const { return m_inlineCritiqueStreaming; }
    bool setInlineCritiqueStreaming(const bool &value);
    const std::optional<QString> &inlineCritiqueError() const { return m_inlineCritiqueError; }
    bool setInlineCritiqueError(const std::optional<QString> &value);
    const std::optional<CompositionTask> &inlineCritiqueTask() const { return m_inlineCritiqueTask; }
    bool setInlineCritiqueTask(const std::optional<CompositionTask> &value);
    // A reading started in the Critique room still runs for the open prompt.
    const bool &critiqueRoomReading() const { return m_critiqueRoomReading; }
    bool setCritiqueRoomReading(const bool &value);

    // ---- Operations ------------------------------------------------------

    // Not while a reading runs (the margin's or the Critique room's), nor
    // without the services or a draft.
    bool canRunInlineCritique() const;
    // Commits the buffer and reads it as the piece's reader would.
    void runInlineCritique();

private:
    CompositionViewModel &m_model;
    bool m_inlineCritiqueStreaming = false;
    std::optional<QString> m_inlineCritiqueError;
    std::optional<CompositionTask> m_inlineCritiqueTask;
    bool m_critiqueRoomReading = false;
};

} // namespace scrivet
