/*
 * Backs the new-draft desk: it holds the typed line, starts pieces from it or from a form chip,
 * and derives the Voice Lab card. Starting a piece goes through the workspace store, always in the
 * discovery phase. The card is not stored but worked out from the workspace's voice at each call,
 * and voiceLabCardChanged tells observers when to ask again.
 */
#include "shell/core/EmptyDeskModel.h"

#include "core/Text.h"
#include "model/project/Phase.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

namespace scrivet {

EmptyDeskModel::EmptyDeskModel(WorkspaceStore &workspace, QObject *parent) : QObject(parent), m_workspace(workspace)
{
    WorkspaceVoice &voice = workspace.voice();
    // The card depends on state the voice owns, so a change in its revision, portrait or pieces in
    // flight is passed on as one signal.
    connect(&voice, &WorkspaceVoice::voiceRevisionChanged, this, &EmptyDeskModel::voiceLabCardChanged);
    connect(&voice, &WorkspaceVoice::voicePortraitInFlightChanged, this, &EmptyDeskModel::voiceLabCardChanged);
    connect(&voice, &WorkspaceVoice::voicePiecesInFlightChanged, this, &EmptyDeskModel::voiceLabCardChanged);
}

const std::vector<EmptyDeskModel::Chip> &EmptyDeskModel::chips()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<Chip> all = [] {
        const std::pair<FormClassifier, QString> labels[] = {
            {FormClassifier::essay, QStringLiteral("essay")},
            {FormClassifier::speech, QStringLiteral("speech")},
            {FormClassifier::letter, QStringLiteral("letter")},
            {FormClassifier::note, QStringLiteral("note")},
            {FormClassifier::poem, QStringLiteral("poem")},
            {FormClassifier::other, QStringLiteral("something else")},
        };
        std::vector<Chip> chips;
        for (const auto &[form, label] : labels)
            chips.push_back({form, label, QStringLiteral("Form: ") + label});
        return chips;
    }();
    return all;
}

void EmptyDeskModel::setTypedInput(const QString &text)
{
    if (m_typedInput == text)
        return;
    m_typedInput = text;
    emit typedInputChanged();
}

bool EmptyDeskModel::submitTypedInput()
{
    const QString seed = text::trimmed(m_typedInput);
    if (seed.isEmpty())
        return false;
    // The seed is a separate trimmed string, so emptying the field afterwards does not affect it.
    // No form is given here.
    m_workspace.startProject(seed, std::nullopt, std::nullopt, Phase::discovery);
    setTypedInput(QString());
    return true;
}

// A line already typed is neither used as the seed nor cleared.
void EmptyDeskModel::startFromForm(FormClassifier form)
{
    m_workspace.startProject(QString(), form, std::nullopt, Phase::discovery);
}

std::optional<VoiceLabPresentation::NextStep> EmptyDeskModel::voiceLabCard() const
{
    return voiceLabCard(m_workspace.voice().voiceLabNextStep());
}

std::optional<VoiceLabPresentation::NextStep> EmptyDeskModel::voiceLabCard(VoiceLabPresentation::NextStep step)
{
    using Stage = VoiceLabPresentation::NextStep::Stage;
    using Action = VoiceLabPresentation::NextStep::Action;
    // Stages other than these four give no card, whatever actions they carry.
    if (step.stage != Stage::sittingInProgress && step.stage != Stage::readingPortrait &&
        step.stage != Stage::listening && step.stage != Stage::findingWaiting)
        return std::nullopt;
    // Works on the by-value copy, so the caller's step is unchanged. Actions of bringPage and
    // startDraft become bringPage alone; startDraft alone leaves an empty list, which then becomes
    // openPortrait.
    step.actions.removeAll(Action::startDraft);
    if (step.actions.isEmpty())
        step.actions = {Action::openPortrait};
    return step;
}

void EmptyDeskModel::performNextStepAction(VoiceLabPresentation::NextStep::Action action)
{
    using Action = VoiceLabPresentation::NextStep::Action;
    std::optional<VoiceLabDestination> destination;
    switch (action) {
    case Action::continueSitting: destination = VoiceLabDestination::sitting; break;
    case Action::openPortrait: destination = VoiceLabDestination::portrait; break;
    case Action::openMirror: destination = VoiceLabDestination::mirror; break;
    case Action::bringPage: destination = VoiceLabDestination::tray; break;
    // Returns before the destination or the location is touched.
    case Action::startDraft: return;
    }
    // Set before the location changes, so whatever reacts to the move already finds the
    // destination in place.
    m_workspace.voice().setVoiceLabDestination(destination);
    m_workspace.setLocation(WorkspaceLocation::voiceLab);
}

} // namespace scrivet
