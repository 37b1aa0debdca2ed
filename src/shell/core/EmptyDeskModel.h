#pragma once

#include "model/project/FormClassifier.h"
#include "voicelab/core/NextStep.h"

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

namespace scrivet {

class WorkspaceStore;

// The new-draft desk's decisions: the line the writer types, starting a
// discovery piece from it or from a form chip. Every start makes the new
// piece active and moves the window to the workshop. Main thread only.
class EmptyDeskModel final : public QObject {
    Q_OBJECT

public:
    struct Chip {
        FormClassifier form;
        QString label;
        QString accessibleName; // "Form: essay"
    };

    explicit EmptyDeskModel(WorkspaceStore &workspace, QObject *parent = nullptr);

    // The six chips in their order: essay, speech, letter, note, poem and
    // "something else".
    static const std::vector<Chip> &chips();

    const QString &typedInput() const { return m_typedInput; }
    void setTypedInput(const QString &text);

    // Starts a piece seeded with the trimmed line and empties the field; a
    // blank line starts nothing and is left as typed. Gives whether a piece
    // was started.
    bool submitTypedInput();
    // Starts an unseeded discovery piece of the form ("something else"
    // starts one of the form other, titled "Untitled").
    void startFromForm(FormClassifier form);

    // The Voice Lab card: the workspace's next step while the sitting is
    // under way, a reading runs, a gap is listened for or a finding waits;
    // none otherwise. Never offers startDraft (the writer is at the desk):
    // with nothing else left it offers the portrait.
    std::optional<VoiceLabPresentation::NextStep> voiceLabCard() const;
    static std::optional<VoiceLabPresentation::NextStep> voiceLabCard(VoiceLabPresentation::NextStep step);
    // Leaves for the Voice Lab screen the action names; startDraft does nothing.
    void performNextStepAction(VoiceLabPresentation::NextStep::Action action);

signals:
    void typedInputChanged();
    void voiceLabCardChanged();

private:
    WorkspaceStore &m_workspace;
    QString m_typedInput;
};

} // namespace scrivet
