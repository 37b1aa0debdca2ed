#pragma once

#include "composition/core/CompositionTask.h"

#include <QString>
#include <optional>

namespace scrivet {

class CompositionViewModel;

// Passage feedback in the Composition room: the passage the writer has
// selected, the mentor's focused read of one highlighted passage while it
// runs (its preview and its task), and the sentence of the read that failed.
// The findings are stored as the piece's passage findings. Owned by the
// room's view model, which forwards here and tells its readers when a setter
// reports a change. Main thread only.
class CompositionPassageFeedback final {
public:
    explicit CompositionPassageFeedback(CompositionViewModel &model);
    CompositionPassageFeedback(const CompositionPassageFeedback &) = delete;
    CompositionPassageFeedback &operator=(const CompositionPassageFeedback &) = delete;

    // ---- State: each setter returns whether the value changed ----------

    const std::optional<QString> &editorSelectionPassage() const { return m_editorSelectionPassage; }
    bool setEditorSelectionPassage(const std::optional<QString> &value);
    const bool &passageFeedbackStreaming() const { return m_passageFeedbackStreaming; }
    bool setPassageFeedbackStreaming(const bool &value);
    const std::optional<QString> &lastPassageFeedbackError() const { return m_lastPassageFeedbackError; }
    bool setLastPassageFeedbackError(const std::optional<QString> &value);
    const std::optional<QString> &streamingPassagePreview() const { return m_streamingPassagePreview; }
    bool setStreamingPassagePreview(const std::optional<QString> &value);
    const std::optional<CompositionTask> &passageFeedbackTask() const { return m_passageFeedbackTask; }
    bool setPassageFeedbackTask(const std::optional<CompositionTask> &value);

    // ---- Operations ------------------------------------------------------

    // Asks for a read of `passage` with the writer's `note`; the findings
    // belong to the piece the passage was read for. `selectionStart`: where
    // the passage starts in the buffer (UTF-16), when the editor knows which
    // occurrence the writer chose.
    void requestPassageFeedback(const QString &passage, const QString &note, std::optional<qsizetype> selectionStart);
    void clearPassageFeedbackError();

private:
    CompositionViewModel &m_model;
    std::optional<QString> m_editorSelectionPassage;
    bool m_passageFeedbackStreaming = false;
    std::optional<QString> m_lastPassageFeedbackError;
    std::optional<QString> m_streamingPassagePreview;
    std::optional<CompositionTask> m_passageFeedbackTask;
};

} // namespace scrivet
