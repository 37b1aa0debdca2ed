// Around the end of the interview: the register baseline, the harvest of a
// sufficient interview, and closing the interview with its transcript.

#include "app/FileError.h"
#include "concept/core/ConceptViewModel.h"
#include "concept/core/ConceptViewModel_p.h"
#include "core/JsonError.h"
#include "core/WhenFinished.h"
#include "discovery/BeatSummaryError.h"
#include "model/discovery/DiscoveryHarvestRecord.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/project/PromptScoped.h"
#include "store/Context.h"
#include "voice/engine/VoiceCeiling.h"
#include "workspace/MentorContextStore.h"
#include "workspace/WorkspaceStore.h"

#include <QDebug>
#include <QPointer>

namespace scrivet {

// Extracts and stores a harvest for the scope unless it already has one. The early ways out call
// done before this returns. Once an extraction has started, done waits for it and runs after a
// failure as well as a success, but not when the view model has gone by then.
void ConceptViewModel::harvestIfNeeded(const PieceScope &scope, std::function<void()> done)
{
    const std::optional<PieceScope::Records> records = resolve(scope);
    if (!records) {
        done();
        return;
    }
    Project &project = *records->project;
    // Comes before the service check, so the baseline is kept up even where no summary service is
    // set.
    updateRegisterBaseline(project);
    if (!m_services.beatSummary) {
        done();
        return;
    }
    // For a scope with a prompt only that prompt's harvests count: if prompt A has a record and B
    // has none, a call for B still goes on to extract.
    QList<DiscoveryHarvestRecord *> harvests = project.discoveryHarvests();
    if (scope.promptID)
        harvests = recordsOfPrompt(harvests, *scope.promptID);
    if (!harvests.isEmpty()) {
        done();
        return;
    }
    // The room may be showing another prompt by now, in which case the turns are read from the
    // project's records.
    const QList<InterviewTurn *> turns =
        isShowing(scope) ? m_visibleTurns : detail::interviewOfPrompt(project, scope.promptID);
    const ProjectContext context = detail::makeProjectContext(project, turns, m_mentorStore);
    // Taken from the context sent out, so the record carries the mode the extraction ran with even
    // if the project's mode changes meanwhile.
    const Mode mode = context.mode;
    // The harvest belongs to the piece, whatever the room shows when it
    // comes: it is stored even when the room has gone by then.
    QPointer<store::Context> modelContext(&m_context);
    const Clock &clock = m_clock;
    QPointer<ConceptViewModel> self(this);
    detail::whenPieceWorkFinished<DiscoveryHarvest>(
        m_workspace, project.id(), QStringLiteral("concept.harvest"), m_services.beatSummary->extractHarvest(context),
        &m_context,
        [modelContext, &clock, self, scope, mode, done = std::move(done)](QFuture<DiscoveryHarvest> finished) {
            try {
                const DiscoveryHarvest harvest = detail::resultOf(finished);
                // Resolved afresh because the piece or prompt can be deleted during the
                // extraction; without records the result is dropped.
                const std::optional<PieceScope::Records> records =
                    modelContext ? scope.resolve(*modelContext) : std::nullopt;
                if (!harvest.encode()) {
                    // Stored empty it would count as harvested and never be read.
                    qWarning().noquote() << "[concept] The harvest cannot be encoded; nothing is stored.";
                } else if (records) {
                    modelContext->insert(std::make_unique<DiscoveryHarvestRecord>(harvest, mode, scope.promptID,
                                                                                  records->project, clock));
                    if (!modelContext->save())
                        qWarning().noquote() << "[concept] Saving the harvest failed; the change stays pending.";
                }
            } catch (...) {
                // Turning the failure into a BeatSummaryError can itself throw, and the inner
                // catch then logs the plain detail. An unsupported mode is an expected outcome and
                // is not logged.
                try {
                    const BeatSummaryError error = BeatSummaryError::fromFailure(std::current_exception());
                    if (error.kind() != BeatSummaryError::Kind::unsupportedMode)
                        qInfo().noquote() << QStringLiteral("BeatSummaryExtractor failed: ") + error.detail();
                } catch (...) {
                    qInfo().noquote() << QStringLiteral("BeatSummaryExtractor failed: ") +
                            detail::failureDetail(std::current_exception());
                }
            }
            // What follows the harvest is the room's, and only while it is there.
            if (self)
                done();
        });
}

// Measures the project's register baseline once: a stored baseline ends the call at the first
// test. With too little material nothing is stored, so a later call tries again with the turns
// gathered since.
void ConceptViewModel::updateRegisterBaseline(Project &project)
{
    if (!m_mentorStore || m_mentorStore->snapshot(project).registerBaseline)
        return;
    const QFuture<const VoiceCeiling::Scorer *> read = VoiceCeiling::sharedScorerRead();
    // Several calls can queue up here during the read. Each one starts over from the top, so once
    // the first has stored a baseline the others return without measuring.
    if (!read.isFinished()) {
        // The word list is still being read: the baseline is measured once it
        // is, on the piece fetched again.
        whenFinished(this, read, [this, projectID = project.id()] {
            if (Project *piece = m_context.object<Project>(projectID))
                updateRegisterBaseline(*piece);
        });
        return;
    }
    // Takes the turns of the whole project, not of one prompt. A turn without a speaker is passed
    // on as the mentor's, so it is not taken for the writer's own words.
    QList<VoiceCeiling::Turn> turns;
    for (const InterviewTurn *turn : project.interviewTurns())
        turns.append({turn->speaker().value_or(InterviewSpeaker::mentor), turn->text()});
    if (const std::optional<double> baseline = VoiceCeiling::registerBaseline(turns, 40, VoiceCeiling::sharedScorer()))
        m_mentorStore->setRegisterBaseline(project, *baseline);
    else
        qInfo().noquote() << QStringLiteral("RegisterBaseline: Discovery too thin for a reliable baseline \u2014 "
                                            "Voice Ceiling will run observe-only.");
}

// Stops the room's running work, then writes down what was said. The stream and the opener are let
// go even when there is no active project; the gate extraction and the transcript need one. The
// ways out that end the interview call this before they ask the workspace for the next room.
void ConceptViewModel::closeInterview()
{
    cancelStream();
    if (m_openerTask) {
        // The opener goes on for the piece and lands there; the room no
        // longer follows it.
        m_openerTask.reset();
        setInflightOpenerBody(QString());
        setFirstTurnPhase(FirstTurnPhase::steadyState);
    }
    setTurnState(TurnState::idle);
    Project *project = activeProject();
    if (!project)
        return;
    // Skipped when m_didGateExtract is already set; the transcript below is written in either
    // case.
    if (!m_didGateExtract)
        gateExtractIfNeeded({});
    writeTranscript(*project);
}

void ConceptViewModel::writeTranscript(Project &project)
{
    // The whole interview of the piece, every prompt's turns in order.
    const QList<InterviewTurn *> turns = detail::allTurnsInOrder(project);
    const QDateTime now = m_clock.now();
    TranscriptRecord record;
    record.projectID = project.id();
    // The transcript dates from the first turn. With no turns, both dates are the present moment.
    record.createdAt = turns.isEmpty() ? now : turns.first()->createdAt();
    record.updatedAt = now;
    for (const InterviewTurn *turn : turns)
        record.turns.append({turn->id(), turn->speaker().value_or(InterviewSpeaker::mentor), turn->text(),
                             turn->createdAt(), turn->orderIndex(), turn->hiddenPromptIDs()});

    // Carries the message out of either catch, so that one toast serves both kinds of failure. The
    // log gets the detail, the writer the description.
    std::optional<QString> failure;
    try {
        m_transcripts.store.save(record);
    } catch (const FileError &error) {
        qWarning().noquote() << "[concept] Writing the transcript failed:" << error.detail();
        failure = error.description();
    } catch (const JsonError &error) {
        qWarning().noquote() << "[concept] Encoding the transcript failed:" << error.detail();
        failure = error.description();
    }
    // The room is being replaced, so the toast tells the writer.
    if (failure) {
        if (m_workspace)
            m_workspace->showExportToast(QStringLiteral("Saved turns, couldn't export transcript: ") + *failure);
        // Leaves before the fallback notice, which would otherwise name a folder as holding a
        // transcript that was not written.
        return;
    }
    // The flag is set before telling, so closing the interview again on the same view model does
    // not repeat the notice.
    if (m_transcripts.fallbackFolder && !m_fallbackFolderTold) {
        m_fallbackFolderTold = true;
        qWarning().noquote() << "[concept] The transcript was written to the fallback folder"
                             << *m_transcripts.fallbackFolder;
        if (m_workspace)
            m_workspace->showExportToast(
                QStringLiteral("The transcripts folder couldn't be used; the transcript is in %1.")
                    .arg(*m_transcripts.fallbackFolder));
    }
}

// The version of the active prompt's latest draft, or nothing without a project or a draft. The
// re-draft checks also use it as the test for whether a draft exists at all.
std::optional<qint64> ConceptViewModel::latestDraftVersion() const
{
    Project *project = activeProject();
    if (!project)
        return std::nullopt;
    const Draft *draft = project->latestDraft(activePromptID());
    return draft ? std::optional(draft->version()) : std::nullopt;
}

} // namespace scrivet
