/*
 * Turns a stream of partial results into one stored reading. runInlineCritique commits the editor,
 * captures the piece, text and reader in a shared InlineRun and starts the stream; fold merges
 * each event into that run, and the end handler gives it to storeReading, whose failure sentence
 * becomes a notice on the piece's work. The callbacks rely on the run and on captured handles, not
 * on this class's members, so a run can outlast the view model. The workspace is held by plain
 * pointer and must outlive the stream.
 */
#include "composition/core/CompositionInlineCritique.h"

#include "composition/core/CompositionMargin.h"
#include "composition/core/CompositionMargin_p.h"
#include "composition/core/CompositionObserved_p.h"
#include "composition/core/CompositionViewModel.h"

#include "brief/engine/AcademicPaper.h"
#include "core/Text.h"
#include "critique/engine/CritiqueBriefContext.h"
#include "critique/engine/CritiquePersistError.h"
#include "critique/engine/CritiquePersistence.h"
#include "critique/engine/DiscussionTranscript.h"
#include "llm/LLMError.h"
#include "model/brief/BriefDocument.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "workspace/WorkspaceStore.h"

#include <algorithm>

// The whole-draft reading run from the margin: the reader it is made for,
// its request, the run and the reading stored for the piece it started from.
namespace scrivet {

namespace {

const QString inlineReadingCutOffSentence =
    QStringLiteral("The reading was cut off before it finished \u2014 run it again.");

// The running aggregate as the events fold into it.
void fold(CritiqueAggregate &aggregate, bool &findingsClosed, const CritiquePartial &partial)
{
    // Each event overwrites its own fields, so a repeated event replaces the earlier value instead
    // of adding to it. The decay strips const and the reference from the type, without which none
    // of the comparisons would match.
    std::visit(
        [&](const auto &event) {
            using Event = std::decay_t<decltype(event)>;
            if constexpr (std::is_same_v<Event, CritiquePartial::OpeningHook>) {
                aggregate.openingHook = event.text;
            } else if constexpr (std::is_same_v<Event, CritiquePartial::Disengagement>) {
                aggregate.disengagementParagraph = event.paragraph;
                aggregate.disengagementReason = event.reason;
            } else if constexpr (std::is_same_v<Event, CritiquePartial::CentralArgument>) {
                aggregate.centralArgument = event.text;
            } else if constexpr (std::is_same_v<Event, CritiquePartial::RecipientSimulation>) {
                aggregate.recipientSimulation = event.text;
            } else if constexpr (std::is_same_v<Event, CritiquePartial::NumericScore>) {
                aggregate.numericScore = event.score;
            } else if constexpr (std::is_same_v<Event, CritiquePartial::Readiness>) {
                aggregate.readiness = event.readiness;
                aggregate.readinessNote = event.note;
            } else if constexpr (std::is_same_v<Event, CritiquePartial::FullCritique>) {
                aggregate.fullCritique = event.text;
            } else if constexpr (std::is_same_v<Event, CritiquePartial::Findings>) {
                // The findings arrive as one whole list, and its arrival is what counts as closing
                // them: an empty list closes them too.
                aggregate.findings = event.findings;
                aggregate.findingsClosed = true;
                findingsClosed = true;
            } else if constexpr (std::is_same_v<Event, CritiquePartial::Confirmations>) {
                aggregate.confirmations = event.confirmations;
            } else if constexpr (std::is_same_v<Event, CritiquePartial::Completed>) {
                // The final aggregate replaces everything folded so far, and the flag is taken
                // from it, so it can also turn false again.
                aggregate = event.aggregate;
                findingsClosed = event.aggregate.findingsClosed;
            }
        },
        partial.value);
}

// What one run carries from start to end, shared by both stream callbacks. The text is a snapshot,
// so edits made meanwhile don't alter what is stored as read. The task is filled in only after
// followPieceStream returns, and the end handler dereferences it.
struct InlineRun {
    PieceScope scope;
    QString draftBody;
    std::optional<Recipient> reader;
    CritiqueAggregate aggregate;
    bool findingsClosed = false;
    std::optional<CompositionTask> task;
};

// Stores a finished reading against the piece and prompt it started from;
// returns the sentence of the failure it ended with, if any. Nothing is
// stored when the piece or prompt is gone by then.
std::optional<QString> storeReading(const InlineRun &run, const std::optional<LLMError> &error,
                                    WorkspaceStore &workspace, CritiqueResultStore &store)
{
    // Tested first, so a stream that fails stores nothing, even if its findings had already
    // closed.
    if (error)
        return QStringLiteral("Couldn't reach Scrivet: ") + error->description();
    // A stream can end without an error and still be incomplete; closed findings are the sign that
    // the reading is whole.
    if (!run.findingsClosed)
        return inlineReadingCutOffSentence;
    store::Context &context = workspace.modelContext();
    const std::optional<PieceScope::Records> records = run.scope.resolve(context);
    // To the caller this looks the same as success, so no notice is left for a piece that is gone.
    if (!records)
        return std::nullopt;
    try {
        CritiquePersistence::Reading reading;
        reading.aggregate = run.aggregate;
        reading.draftBody = run.draftBody;
        reading.promptID = run.scope.promptID;
        reading.recipient = run.reader;
        // The time the stream ended, not the time the run began, so readings are ordered by when
        // they finished.
        reading.createdAt = workspace.clock().now();
        CritiquePersistence::persist(reading, *records->project, context, store, workspace.clock());
    } catch (const CritiquePersistError &failure) {
        return QStringLiteral("Couldn't save the reading: ") + failure.description();
    }
    return std::nullopt;
}

} // namespace

CompositionInlineCritique::CompositionInlineCritique(CompositionViewModel &model) : m_model(model)
{
}

bool CompositionInlineCritique::setInlineCritiqueStreaming(const bool &value)
{
    return detail::assignChanged(m_inlineCritiqueStreaming, value);
}

bool CompositionInlineCritique::setInlineCritiqueError(const std::optional<QString> &value)
{
    return detail::assignChanged(m_inlineCritiqueError, value);
}

bool CompositionInlineCritique::setInlineCritiqueTask(const std::optional<CompositionTask> &value)
{
    return detail::assignChanged(m_inlineCritiqueTask, value);
}

// Picks the reader in order of preference: a reader from an earlier reading that has no origin,
// then for an academic paper the grader built from its brief, then the earlier reader even with an
// origin. The result is empty when none of these exists.
std::optional<Recipient> CompositionMargin::inlineCritiqueReader(const Project &project)
{
    QList<Draft *> drafts = project.liveDrafts();
    std::stable_sort(drafts.begin(), drafts.end(),
                     [](const Draft *a, const Draft *b) { return a->createdAt() > b->createdAt(); });
    std::optional<Recipient> candidate;
    for (const Draft *draft : drafts) {
        const CritiqueResult *newest = nullptr;
        // Only the newest reading of each draft is considered, whatever its scope. If it has no
        // recipient, or one that can't be read back, the search moves to the next older draft, not
        // to an older reading of the same one.
        for (const CritiqueResult *reading : draft->critiques()) {
            if (!newest || reading->createdAt() > newest->createdAt())
                newest = reading;
        }
        if (newest && newest->recipientJSON()) {
            if ((candidate = newest->recipient()))
                break;
        }
    }
    // A reader with an origin is held back, not dropped: it is returned at the end if the piece is
    // no academic paper or its brief yields no grader.
    if (candidate && !candidate->origin)
        return candidate;
    if (isAcademicPaper(project)) {
        if (const std::optional<BriefChecklist> checklist = BriefDocument::mergedChecklist(project)) {
            if (std::optional<Recipient> grader = Recipient::briefGrader(*checklist))
                return grader;
        }
    }
    return candidate;
}

// The text comes from the caller, not from the stored draft, so the request matches the snapshot
// kept in the run. Brief, word limit and rubric are filled in only for academic papers.
CritiqueService::Request CompositionMargin::inlineCritiqueRequest(const Project &project, const QString &draftBody,
                                                                  const std::optional<Recipient> &recipient)
{
    CritiqueService::Request request;
    request.writingType = project.writingType();
    request.draftBody = draftBody;
    if (project.objective() && !project.objective()->isEmpty())
        request.objective = project.objective();
    request.recipientContext = recipient ? recipient->promptContext() : std::nullopt;
    request.recentDiscussion = discussionTranscript(project);
    if (isAcademicPaper(project)) {
        const std::optional<BriefChecklist> checklist = BriefDocument::mergedChecklist(project);
        QList<CritiqueBriefContext::Source> sources;
        for (const BriefDocument *document : project.briefDocuments())
            sources.append(CritiqueBriefContext::Source::fromDocument(*document));
        request.briefContext = CritiqueBriefContext::render(sources, checklist);
        // The piece's own limit wins over the brief's: 2000 on the project and 1500 in the
        // checklist gives 2000, and without the project's it gives 1500.
        request.wordLimit = project.wordLimit() ? project.wordLimit() : checklist ? checklist->wordLimit : std::nullopt;
        if (checklist) {
            request.rubricCriteria =
                QList<BriefChecklist::RubricCriterion>(checklist->rubric.begin(), checklist->rubric.end());
            request.rubricLevels = checklist->rubricLevels;
        }
    }
    request.includeMechanics = project.critiqueIncludesMechanics();
    return request;
}

bool CompositionInlineCritique::setCritiqueRoomReading(const bool &value)
{
    return detail::assignChanged(m_critiqueRoomReading, value);
}

// Refuses while a reading runs here or in the critique room, and while the text is blank. It also
// checks that the service and store exist, which runInlineCritique relies on when it dereferences
// them.
bool CompositionInlineCritique::canRunInlineCritique() const
{
    return !m_inlineCritiqueStreaming && !m_critiqueRoomReading && m_model.services().critiqueService &&
        m_model.services().critiqueStore && !text::isBlank(m_model.editorBuffer());
}

void CompositionInlineCritique::runInlineCritique()
{
    if (!canRunInlineCritique() || !m_model.activeProject())
        return;
    // Committing runs code outside this class, so the project and the buffer are fetched and
    // tested again afterwards.
    m_model.commitEditorBuffer();
    Project *project = m_model.activeProject();
    if (!project || text::isBlank(m_model.editorBuffer()))
        return;
    auto run = std::make_shared<InlineRun>();
    // Holds ids instead of record pointers; storeReading looks the records up again when the
    // stream has ended.
    run->scope = PieceScope{project->id(), m_model.activePromptID()};
    run->draftBody = m_model.editorBuffer();
    run->reader = CompositionMargin::inlineCritiqueReader(*project);
    m_model.setInlineCritiqueError(std::nullopt);
    // Set before the stream starts, so canRunInlineCritique already turns down a second request.
    m_model.setInlineCritiqueStreaming(true);
    const CritiqueService::Request request =
        CompositionMargin::inlineCritiqueRequest(*project, run->draftBody, run->reader);
    m_model.cancelTask(m_inlineCritiqueTask, CompositionViewModel::Field::inlineCritiqueTask);

    // The reading belongs to the piece and prompt it started from: it is
    // followed to its end and stored there whatever the window shows by then.
    const std::shared_ptr<CritiqueService> service = m_model.services().critiqueService;
    // The end handler captures the service and the store as shared pointers, which keeps both
    // alive until the stream is done.
    const std::shared_ptr<CritiqueResultStore> store = m_model.services().critiqueStore;
    WorkspaceStore *workspace = m_model.workspace();
    // Names the work by prompt. The stream and any notice use the same project and kind, so the
    // failure is filed under the run it came from.
    const QString kind = pieceWorkKind(detail::inlineCritiqueWork, run->scope.promptID);
    // Becomes null once the view model is destroyed. The end handler also compares tasks before
    // clearing the handle, so a finishing run can't wipe the handle of a later one.
    QPointer<CompositionViewModel> self(&m_model);
    run->task = detail::followPieceStream(
        workspace->pieceWork(), run->scope.projectID, kind, service->stream(request),
        [run](std::vector<CritiquePartial> partials) {
            for (const CritiquePartial &partial : partials)
                fold(run->aggregate, run->findingsClosed, partial);
        },
        [self, run, service, store, workspace, kind](std::optional<LLMError> error) {
            // The room that started the run keeps its handle until here; the
            // running flag goes once the reading has landed (pieceWorkEnded).
            if (self && self->inlineCritiqueTask() && *self->inlineCritiqueTask() == *run->task)
                self->setInlineCritiqueTask(std::nullopt);
            // A cancelled run stores nothing and leaves no notice, whatever had been folded by
            // then.
            if (run->task->isCancelled())
                return;
            // The failure is left with the piece's work and not set on the view model, which may
            // be gone or showing another piece.
            if (const std::optional<QString> failure = storeReading(*run, error, *workspace, *store))
                workspace->pieceWork().leaveNotice(run->scope.projectID, kind, *failure);
        });
    m_model.setInlineCritiqueTask(run->task);
}

} // namespace scrivet
