/*
 * Decides which Voice Lab screen is on view and moves between screens. Until the view appears no
 * screen is chosen and a default is derived from the voice decisions; after that, changes go
 * through `show`, which announces real changes only. Requests left in the workspace are taken on
 * appearing, or at once while a screen is chosen. Ways out that also change voice data do so
 * before the screen changes, because the view is rebuilt on that signal.
 */
#include "voicelab/models/VoiceLabRouterModel.h"

#include "core/Clock.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

namespace scrivet {

VoiceLabRouterModel::VoiceLabRouterModel(WorkspaceStore &workspace, const Clock &clock, bool isOnboarding,
                                         QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_clock(clock)
    , m_isOnboarding(isOnboarding)
{
    WorkspaceVoice &voice = workspace.voice();
    // A request made while the Voice Lab is on view is taken at once; the
    // change back to none finds nothing.
    connect(&voice, &WorkspaceVoice::voiceLabDestinationChanged, this, [this] {
        // Before `appeared` there is no chosen screen; the request then stays in the workspace for
        // `appeared` to take.
        if (m_screen)
            consumeDestination();
    });
    // Three sources feed one signal, so a view has a single place to refresh from and cannot tell
    // which of them changed.
    connect(&voice, &WorkspaceVoice::voiceRevisionChanged, this, &VoiceLabRouterModel::voiceChanged);
    connect(&voice, &WorkspaceVoice::voicePortraitInFlightChanged, this, &VoiceLabRouterModel::voiceChanged);
    connect(&voice, &WorkspaceVoice::voicePiecesInFlightChanged, this, &VoiceLabRouterModel::voiceChanged);
}

VoiceLabScreen VoiceLabRouterModel::defaultScreen(const VoiceDecisions &decisions)
{
    // A pending finding comes first, even when the sitting is unfinished.
    if (decisions.pendingFinding)
        return VoiceLabScreen::mirror(*decisions.pendingFinding);
    if (!decisions.sitting.finishedAt)
        return VoiceLabScreen::of(VoiceLabScreen::Kind::entry);
    return VoiceLabScreen::of(VoiceLabScreen::Kind::portrait);
}

VoiceLabScreen VoiceLabRouterModel::screenOnView() const
{
    return m_screen ? *m_screen : defaultScreen(m_workspace.voice().voiceDecisions());
}

void VoiceLabRouterModel::show(const VoiceLabScreen &screen)
{
    // An unset screen equals no screen, so the first call emits even for the default screen the
    // view was already showing.
    if (m_screen == screen)
        return;
    m_screen = screen;
    emit screenChanged();
}

void VoiceLabRouterModel::appeared()
{
    // The request is tried first, so it wins over both the default and a screen chosen earlier.
    // Without a request, a chosen screen is kept when the view appears again.
    if (consumeDestination() || m_screen)
        return;
    show(defaultScreen(m_workspace.voice().voiceDecisions()));
}

bool VoiceLabRouterModel::consumeDestination()
{
    WorkspaceVoice &voice = m_workspace.voice();
    const std::optional<VoiceLabDestination> destination = voice.voiceLabDestination();
    if (!destination)
        return false;
    // Cleared before showing, so the request is taken once. The switch works on the local copy,
    // which this does not touch.
    voice.setVoiceLabDestination(std::nullopt);
    using Kind = VoiceLabScreen::Kind;
    switch (*destination) {
    case VoiceLabDestination::sitting: show(VoiceLabScreen::of(Kind::sitting)); break;
    case VoiceLabDestination::portrait: show(VoiceLabScreen::of(Kind::portrait)); break;
    case VoiceLabDestination::mirror:
        // The finding may have gone since the request was made; the portrait then stands in. The
        // same wish from a next-step card, in `handleNextStep`, changes nothing instead.
        if (const auto finding = voice.voiceDecisions().pendingFinding)
            show(VoiceLabScreen::mirror(*finding));
        else
            show(VoiceLabScreen::of(Kind::portrait));
        break;
    case VoiceLabDestination::tray: show(VoiceLabScreen::of(Kind::tray)); break;
    }
    return true;
}

void VoiceLabRouterModel::handleNextStep(VoiceLabPresentation::NextStep::Action action)
{
    using Action = VoiceLabPresentation::NextStep::Action;
    using Kind = VoiceLabScreen::Kind;
    switch (action) {
    case Action::continueSitting: show(VoiceLabScreen::of(Kind::sitting)); break;
    case Action::openPortrait: show(VoiceLabScreen::of(Kind::portrait)); break;
    case Action::openMirror:
        if (const auto finding = m_workspace.voice().voiceDecisions().pendingFinding)
            show(VoiceLabScreen::mirror(*finding));
        break;
    // Handed to the workspace; the chosen screen here stays as it was.
    case Action::startDraft: m_workspace.openNewDraftDesk(); break;
    case Action::bringPage: show(VoiceLabScreen::of(Kind::tray)); break;
    }
}

void VoiceLabRouterModel::leaveOnboarding()
{
    m_workspace.setLocation(m_workspace.activeProject() ? WorkspaceLocation::workshop : WorkspaceLocation::newDraft);
}

void VoiceLabRouterModel::dismissIntroAndLeave()
{
    m_workspace.voice().dismissVoiceLabIntro();
    leaveOnboarding();
}

PortraitBuilder::Portrait VoiceLabRouterModel::portrait() const
{
    const WorkspaceVoice &voice = m_workspace.voice();
    return PortraitBuilder::build(voice.voiceEvidenceItems(), voice.voiceDecisions(), m_clock.now());
}

bool VoiceLabRouterModel::sittingStarted() const
{
    return !m_workspace.voice().voiceDecisions().sitting.pairAnswers.empty();
}

VoiceLabPresentation::NextStep VoiceLabRouterModel::nextStep() const
{
    return m_workspace.voice().voiceLabNextStep();
}

const std::vector<VoiceAxis> &VoiceLabRouterModel::previewAxes()
{
    static const std::vector<VoiceAxis> axes{VoiceAxis::plainOrnate, VoiceAxis::hedgedCommitted,
                                             VoiceAxis::clippedRolling, VoiceAxis::coolWarm, VoiceAxis::directOblique};
    return axes;
}

std::optional<double> VoiceLabRouterModel::previewWrite(VoiceAxis axis, const PortraitBuilder::Portrait &portrait)
{
    // A core mark wins over the marks of single kinds. With neither, there is no position, which
    // is different from a position of 0.
    if (const auto core = portrait.coreWrite.find(axis); core != portrait.coreWrite.end())
        return core->second.position;
    // The first kind's mark, in the map's fixed order (the modes' case order).
    if (const auto registers = portrait.registerWrite.find(axis);
        registers != portrait.registerWrite.end() && !registers->second.empty())
        return registers->second.begin()->second.position;
    return std::nullopt;
}

std::optional<double> VoiceLabRouterModel::previewReach(VoiceAxis axis, const PortraitBuilder::Portrait &portrait)
{
    if (const auto reach = portrait.reach.find(axis); reach != portrait.reach.end())
        return reach->second.position;
    return std::nullopt;
}

void VoiceLabRouterModel::leaveBlindTest()
{
    // The round is dropped before the screen changes, so the portrait is not built while it is
    // still set.
    m_workspace.voice().setVoiceBlindRound(std::nullopt);
    show(VoiceLabScreen::of(VoiceLabScreen::Kind::portrait));
}

void VoiceLabRouterModel::finishSittingFromPortrait()
{
    // Finished first, so the hunch screen built on the signal reads the decisions as the finished
    // sitting left them.
    m_workspace.voice().finishSitting(m_clock.now());
    show(VoiceLabScreen::of(VoiceLabScreen::Kind::hunch));
}

} // namespace scrivet
