#pragma once

#include "voice/engine/PortraitBuilder.h"
#include "voicelab/core/NextStep.h"
#include "voicelab/models/VoiceLabScreen.h"

#include <QObject>
#include <optional>
#include <vector>

namespace scrivet {

class Clock;
class WorkspaceStore;

// The Voice Lab router's decisions: which screen is on view, the requests
// other screens leave in the workspace, the next-step actions and the ways
// out of onboarding. The screen changes only through show() and taken
// requests; a view builds the screen anew on screenChanged. Main thread only.
class VoiceLabRouterModel final : public QObject {
    Q_OBJECT

public:
    VoiceLabRouterModel(WorkspaceStore &workspace, const Clock &clock, bool isOnboarding, QObject *parent = nullptr);

    bool isOnboarding() const { return m_isOnboarding; }
    // None until appeared(); the view shows the default screen meanwhile.
    const std::optional<VoiceLabScreen> &screen() const { return m_screen; }
    // The chosen screen, else the default one.
    VoiceLabScreen screenOnView() const;
    void show(const VoiceLabScreen &screen);

    // The mirror of a pending finding, else the entry while the sitting was
    // never finished, else the portrait.
    static VoiceLabScreen defaultScreen(const VoiceDecisions &decisions);

    // Takes a pending request, else fixes the default screen.
    void appeared();
    // Takes and clears the workspace's pending request; false when there was none.
    bool consumeDestination();

    // Carries out an action of a next-step card.
    void handleNextStep(VoiceLabPresentation::NextStep::Action action);
    // Onboarding's ways out: to the workshop with an active piece, else to
    // the desk; the second records the dismissal first.
    void leaveOnboarding();
    void dismissIntroAndLeave();

    // The entry's inputs.
    PortraitBuilder::Portrait portrait() const;
    bool sittingStarted() const;
    VoiceLabPresentation::NextStep nextStep() const;
    // The five axes the entry previews.
    static const std::vector<VoiceAxis> &previewAxes();
    // The write and reach positions an axis's preview shows.
    static std::optional<double> previewWrite(VoiceAxis axis, const PortraitBuilder::Portrait &portrait);
    static std::optional<double> previewReach(VoiceAxis axis, const PortraitBuilder::Portrait &portrait);

    // The blind test's way back drops the round in progress.
    void leaveBlindTest();

    // Finishes the sitting from the portrait, then shows the hunch.
    void finishSittingFromPortrait();

signals:
    void screenChanged();
    // The voice data the shown screen reads changed.
    void voiceChanged();

private:
    WorkspaceStore &m_workspace;
    const Clock &m_clock;
    bool m_isOnboarding;
    std::optional<VoiceLabScreen> m_screen;
};

} // namespace scrivet
