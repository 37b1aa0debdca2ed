/*
 * Turns workspace, voice and presence signals into what the rail draws, and starts the timed cues.
 * A location change goes through locationMoved, which remembers a piece left from the Critique
 * room and plays the exit or return cue; voice changes go through voiceMaybeChanged, which
 * refreshes two cached flags that the labels and badge read. Each cue sets its state, marks itself
 * fired with the ceremony and clears the state from a timer. beginSession has to run before voice
 * changes arrive, or a voice already known is taken for new.
 */
#include "shell/core/WorkspaceRailModel.h"

#include "design/core/Motion.h"
#include "model/project/Project.h"
#include "model/voice/VoiceProfile.h"
#include "store/Context.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

#include <QTimer>
#include <cmath>

namespace scrivet {

namespace {

constexpr int reducedMs = 100;

int cueMs(bool quiet, int fullMs)
{
    // Reduced motion wins over quiet: a 280 ms cue then lasts 100 ms either way, otherwise 280 in
    // full or 140 quietly.
    if (reduceMotion())
        return reducedMs;
    return quiet ? fullMs / 2 : fullMs;
}

} // namespace

WorkspaceRailModel::WorkspaceRailModel(WorkspaceStore &workspace, RailCeremonyController &ceremony,
                                       MentorPresenceController &presence, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_ceremony(ceremony)
    , m_presence(presence)
    , m_lastLocation(workspace.location())
{
    connect(&workspace, &WorkspaceStore::locationChanged, this, &WorkspaceRailModel::locationMoved);
    connect(&workspace, &WorkspaceStore::activeProjectChanged, this, &WorkspaceRailModel::changed);
    connect(&workspace.voice(), &WorkspaceVoice::voiceRevisionChanged, this, &WorkspaceRailModel::voiceMaybeChanged);
    connect(&workspace.modelContext(), &store::Context::objectsChanged, this, &WorkspaceRailModel::voiceMaybeChanged);
    connect(&presence, &MentorPresenceController::modeChanged, this, &WorkspaceRailModel::changed);
    m_voiceStamp = workspace.modelContext().changeStamp(VoiceProfile::staticEntity());
    m_voicePopulated = workspace.isVoicePopulated();
    m_findingWaiting = m_voicePopulated && workspace.voice().voiceDecisions().pendingFinding.has_value();
}

void WorkspaceRailModel::beginSession()
{
    m_ceremony.beginSession(now());
    // The flag starts false; without this copy a voice known beforehand would play the population
    // cue at the next voice change.
    m_lastSeenVoicePopulated = m_voicePopulated;
}

QString WorkspaceRailModel::label(Destination destination) const
{
    switch (destination) {
    case Destination::currentDraft:
        if (m_workspace.activeProject() && m_workspace.location() != WorkspaceLocation::workshop)
            return returnLabel();
        return QStringLiteral("Current draft");
    case Destination::newDraft: return QStringLiteral("Start a new draft (Ctrl+N)");
    case Destination::library: return QStringLiteral("Your library");
    case Destination::voiceLab: break;
    }
    if (!m_voicePopulated)
        return QStringLiteral("Voice Lab — set up your writing voice");
    if (m_findingWaiting)
        return QStringLiteral("Voice Lab — something from your draft is waiting");
    return QStringLiteral("Voice Lab");
}

bool WorkspaceRailModel::returnsToCritique() const
{
    const Project *piece = m_workspace.activeProject();
    // An empty optional never equals an id, and another active piece fails the match, so in both
    // cases the feather leads to the workshop.
    return piece && m_leftInCritique == piece->id();
}

QString WorkspaceRailModel::returnLabel() const
{
    // Ctrl+1 always goes to the workshop: it is named with that way back only.
    if (returnsToCritique())
        return QStringLiteral("Back to Critique");
    switch (m_workspace.currentPhase()) {
    case Phase::discovery: return QStringLiteral("Back to Concept (Ctrl+1)");
    case Phase::assembly: return QStringLiteral("Back to Assembly (Ctrl+1)");
    case Phase::composition: break;
    }
    return QStringLiteral("Back to Composition (Ctrl+1)");
}

bool WorkspaceRailModel::isActive(Destination destination) const
{
    const WorkspaceLocation location = m_workspace.location();
    switch (destination) {
    case Destination::currentDraft: return location == WorkspaceLocation::workshop;
    case Destination::newDraft: return location == WorkspaceLocation::newDraft;
    case Destination::library: return location == WorkspaceLocation::library;
    case Destination::voiceLab: break;
    }
    return location == WorkspaceLocation::voiceLab;
}

bool WorkspaceRailModel::isAtCurrentDraft() const
{
    return m_workspace.location() == WorkspaceLocation::workshop && m_workspace.activeProject();
}

double WorkspaceRailModel::featherOpacity() const
{
    if (!m_workspace.activeProject())
        return 0.65;
    return isAtCurrentDraft() ? 1.0 : 0.95;
}

WorkspaceRailModel::VoiceLabBadge WorkspaceRailModel::voiceLabBadge() const
{
    if (!m_voicePopulated)
        return VoiceLabBadge::pulse;
    return m_findingWaiting ? VoiceLabBadge::findingDot : VoiceLabBadge::none;
}

int WorkspaceRailModel::voiceLabSettleMs() const
{
    return cueMs(m_ceremony.isQuiet(RailCeremonyController::CueKind::voiceLabPopulation, now()), 220);
}

void WorkspaceRailModel::press(Destination destination)
{
    switch (destination) {
    case Destination::currentDraft: {
        m_ceremony.recordFeatherReturn(now());
        // Asked before moving, since arriving in either room clears the remembered piece.
        if (returnsToCritique())
            m_workspace.openCritique();
        else
            m_workspace.returnToWorkshop();
        return;
    }
    case Destination::newDraft: m_workspace.openNewDraftDesk(); return;
    case Destination::library: m_workspace.openLibrary(); return;
    case Destination::voiceLab: m_workspace.setLocation(WorkspaceLocation::voiceLab); return;
    }
}

void WorkspaceRailModel::openStatusSheet()
{
    if (!m_presence.isStatusSheetPresented())
        m_presence.setStatusSheetPresented(true);
}

void WorkspaceRailModel::locationMoved()
{
    const WorkspaceLocation from = m_lastLocation;
    const WorkspaceLocation to = m_workspace.location();
    m_lastLocation = to;
    // Either room ends the memory, and moves between other places keep it: Critique to library
    // stores the id, library to Voice Lab leaves it, and the workshop then clears it.
    if (to == WorkspaceLocation::workshop || to == WorkspaceLocation::critique)
        m_leftInCritique.reset();
    else if (from == WorkspaceLocation::critique && m_workspace.activeProject())
        m_leftInCritique = m_workspace.activeProject()->id();
    // Only crossing the workshop's border plays a cue: library to Voice Lab plays none, while
    // workshop to Critique counts as leaving.
    if (from != WorkspaceLocation::workshop && to == WorkspaceLocation::workshop)
        playReturnInkSettle();
    else if (from == WorkspaceLocation::workshop && to != WorkspaceLocation::workshop)
        playExitInkBloom(to);
    emit changed();
}

void WorkspaceRailModel::voiceMaybeChanged()
{
    const quint64 stamp = m_workspace.modelContext().changeStamp(VoiceProfile::staticEntity());
    // A store change that left the voice profiles alone shows the same stamp and stops here. A
    // signal from the voice itself passes even then, because its revision can move without the
    // stamp; sender() tells the two apart, so this has to run as a slot.
    if (stamp == m_voiceStamp && sender() != &m_workspace.voice())
        return;
    m_voiceStamp = stamp;
    const bool populated = m_workspace.isVoicePopulated();
    const bool finding = populated && m_workspace.voice().voiceDecisions().pendingFinding.has_value();
    const bool moved = populated != m_voicePopulated || finding != m_findingWaiting;
    // Stored before the cue starts, because the cue emits changed and listeners then read the
    // badge and label from these flags.
    m_voicePopulated = populated;
    m_findingWaiting = finding;
    if (populated && !m_lastSeenVoicePopulated)
        playVoiceLabPopulation();
    // Also set back to false when the voice is lost, so one that becomes known again in the same
    // session replays the cue, quietly.
    m_lastSeenVoicePopulated = populated;
    if (moved)
        emit changed();
}

void WorkspaceRailModel::playExitInkBloom(WorkspaceLocation target)
{
    using Cue = RailCeremonyController::CueKind;
    // Read before markFired, which could turn this very bloom quiet.
    const int ms = cueMs(m_ceremony.isQuiet(Cue::exitInkBloom, now()), 280);
    m_exitBloomMs = ms;
    m_exitBloomTarget = target;
    m_ceremony.markFired(Cue::exitInkBloom);
    QTimer::singleShot(2 * ms, this, [this, target] {
        // Leaving again for another room replaces the target; the earlier timer then leaves the
        // newer bloom alone.
        if (m_exitBloomTarget != target)
            return;
        m_exitBloomTarget.reset();
        emit changed();
    });
}

void WorkspaceRailModel::playReturnInkSettle()
{
    // This cue is never quiet: it lasts 320 ms, or 100 with reduced motion, and the feather stays
    // enlarged for twice that, 640 or 200.
    const int ms = cueMs(false, 320);
    m_returnSettleMs = ms;
    m_returnSettling = true;
    m_ceremony.markFired(RailCeremonyController::CueKind::returnInkSettle);
    QTimer::singleShot(2 * ms, this, [this] {
        m_returnSettling = false;
        emit changed();
    });
}

void WorkspaceRailModel::playVoiceLabPopulation()
{
    const int ms = voiceLabSettleMs();
    m_voiceLabSettling = true;
    m_ceremony.markFired(RailCeremonyController::CueKind::voiceLabPopulation);
    QTimer::singleShot(200, this,
                       [this] { emit announcement(voicePopulationAnnouncement, voicePopulationAnnouncementPriority); });
    // For the first cue of a session ms is 220, so the smaller scale is held for 1020 ms; a quiet
    // one gives 910 and reduced motion 900.
    QTimer::singleShot(800 + ms, this, [this] {
        m_voiceLabSettling = false;
        emit changed();
    });
    emit changed();
}

QDateTime WorkspaceRailModel::now() const
{
    return m_workspace.clock().now();
}

} // namespace scrivet
