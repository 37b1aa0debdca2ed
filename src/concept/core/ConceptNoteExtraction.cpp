// Working notes drawn from the interview by the mentor: on the writer's
// request, and once per visit on its own (after the first sufficient turn, or
// when the writer leaves).

#include "concept/core/ConceptViewModel.h"
#include "concept/core/ConceptViewModel_p.h"
#include "model/project/Project.h"
#include "store/Context.h"

#include <QDebug>

namespace scrivet {

// The flag goes up before the work starts, so an extraction that fails still uses up the automatic
// run. When there is nothing to start, done is called at once, even if an extraction is still
// running; it does not wait for that one to end.
void ConceptViewModel::gateExtractIfNeeded(std::function<void()> done)
{
    if (m_didGateExtract || m_notesExtracting || m_visibleTurns.isEmpty()) {
        if (done)
            done();
        return;
    }
    m_didGateExtract = true;
    // extractWorkingNotes only lowers the busy flag, so its caller has to raise it first.
    setNotesExtracting(true);
    extractWorkingNotes(std::move(done));
}

void ConceptViewModel::extractWorkingNotes(std::function<void()> done)
{
    Project *project = activeProject();
    if (!project) {
        setNotesExtracting(false);
        if (done)
            done();
        return;
    }
    // An error from an earlier run is cleared only once there is a piece to work on.
    setNotesError(std::nullopt);

    WorkingNotesExtracting::Request request;
    for (const InterviewTurn *turn : m_visibleTurns) {
        // A turn with no recorded speaker is sent as the mentor's.
        request.turns.push_back({turn->id(), turn->speaker().value_or(InterviewSpeaker::mentor), turn->text()});
        if (const std::optional<QStringList> fragments = turn->elevatedFragmentsRaw())
            request.elevatedFragments.append(*fragments);
    }
    request.openDimensions = m_coverageMap.openDimensions();

    // The notes belong to the piece, whatever the room shows when they come:
    // they are stored even when the room has gone by then.
    const QUuid projectID = project->id();
    // The callback holds this shared pointer, so the service outlives the room until the work
    // ends.
    std::shared_ptr<WorkingNotesExtracting> service = m_services.workingNotes;
    QPointer<ConceptViewModel> self(this);
    QPointer<store::Context> context(&m_context);
    const Clock &clock = m_clock;
    detail::whenPieceWorkFinished<std::vector<WorkingNotesExtracting::Extracted>>(
        m_workspace, projectID, QStringLiteral("concept.working-notes"), service->extractNotes(request), &m_context,
        [self, context, service, projectID, &clock, done = std::move(done)](auto finished) {
            std::optional<QString> failure;
            try {
                // A failed extraction throws here and becomes the error sentence in the catch
                // below.
                const std::vector<WorkingNotesExtracting::Extracted> notes = detail::resultOf(finished);
                // The piece is fetched again by id because the pointer from the start may no
                // longer be valid; when it is not found, the notes are dropped.
                Project *project = context ? context->object<Project>(projectID) : nullptr;
                if (project) {
                    for (const WorkingNotesExtracting::Extracted &extracted : notes) {
                        WorkingNote::Material material;
                        material.text = extracted.text;
                        material.kind = WorkingNote::Kind::mentorExtracted;
                        material.dimension = extracted.dimension;
                        material.sourceTurnID = extracted.sourceTurnIDHint;
                        material.surpriseScore = extracted.surprise;
                        auto *note = context->insert(std::make_unique<WorkingNote>(material, clock));
                        note->project.set(project);
                    }
                    // A failed save is not shown as an extraction error: the notes are already in
                    // the context, so the room still lists them.
                    if (!context->save())
                        qWarning().noquote() << "[concept] Saving the extracted notes failed; they stay pending.";
                }
            } catch (...) {
                failure = detail::failureSentence(std::current_exception());
            }
            if (self) {
                // Another piece may be active by now; its notes are left alone, but the busy flag
                // is lowered in either case.
                if (failure)
                    self->setNotesError(failure);
                else if (Project *active = self->activeProject(); active && active->id() == projectID)
                    self->refreshNotes(*active);
                self->setNotesExtracting(false);
            }
            // Called after success and failure alike, and also when the room is gone, so a caller
            // waiting to leave is not held up.
            if (done)
                done();
        });
}

// The lists are compared by pointer, so an edit that alters neither the order nor the coverage
// sends no signal. Coverage feeds showsTransitionCard, hence the second signal.
void ConceptViewModel::refreshNotes(Project &project)
{
    QList<WorkingNote *> notes = detail::orderedNotes(project);
    const CoverageMap coverage = WorkingNote::coverage(notes);
    if (notes == m_workingNotes && coverage == m_coverageMap)
        return;
    m_workingNotes = std::move(notes);
    m_coverageMap = coverage;
    emit notesChanged();
    emit transitionChanged();
}

} // namespace scrivet
