/*
 * Runs one critique of the whole draft and stores the result with the piece it was started from.
 * runInlineCritique commits the buffer, picks a reader, builds the request and follows the
 * service's stream; the events fold into a shared InlineRun, and the end callback checks, stores
 * and shows the reading. The task held by the view model tells the current run from an outdated
 * one. Since the open piece may change meanwhile, the callback works from the scope, text and
 * reader captured at the start.
 */
#include "composition/core/CompositionMargin.h"
#include "composition/core/CompositionMargin_p.h"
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

// Shown when the stream ends without an error but the findings were not closed; nothing is stored
// then.
const QString cutOffSentence = QStringLiteral("The reading was cut off before it finished \u2014 run it again.");

// The running aggregate as the events fold into it.
void fold(CritiqueAggregate &aggregate, bool &findingsClosed, const CritiquePartial &partial)
{
    // Events overwrite their fields instead of adding to them, so a later event of the same type
    // wins. An event type with no branch here is ignored without a compile error.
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
                aggregate.findings = event.findings;
                aggregate.findingsClosed = true;
                findingsClosed = true;
            } else if constexpr (std::is_same_v<Event, CritiquePartial::Confirmations>) {
                aggregate.confirmations = event.confirmations;
            } else if constexpr (std::is_same_v<Event, CritiquePartial::Completed>) {
                // Completed brings a whole aggregate that replaces what was gathered, the findings
                // flag included: if it arrives with findingsClosed false, an earlier true is
                // undone.
                aggregate = event.aggregate;
                findingsClosed = event.aggregate.findingsClosed;
            }
        },
        partial.value);
}

// State of one run, kept alive by the stream callbacks after runInlineCritique has returned.
struct InlineRun {
    PieceScope scope;
    QString draftBody;
    std::optional<Recipient> reader;
    CritiqueAggregate aggregate;
    bool findingsClosed = false;
    // Compared with the view model's task when the stream ends, to notice that a newer run has
    // taken over.
    std::optional<CompositionTask> task;
};

} // namespace

// Looks for the reader of the latest reading, draft by draft from the newest. One with no origin
// is taken at once. One with an origin gives way to the grader from the brief if the piece is an
// academic paper whose checklist yields one, and otherwise stands. The result is empty when
// neither is found.
std::optional<Recipient> CompositionMargin::inlineCritiqueReader(const Project &project)
{
    QList<Draft *> drafts = project.liveDrafts();
    std::stable_sort(drafts.begin(), drafts.end(),
                     [](const Draft *a, const Draft *b) { return a->createdAt() > b->createdAt(); });
    std::optional<Recipient> candidate;
    for (const Draft *draft : drafts) {
        const CritiqueResult *newest = nullptr;
        for (const CritiqueResult *reading : draft->critiques()) {
            if (!newest || reading->createdAt() > newest->createdAt())
                newest = reading;
        }
        if (newest && newest->recipientJSON()) {
            // A recipient that can't be decoded leaves candidate empty, and the search moves on to
            // the next older draft, not to an older reading of the same one.
            if ((candidate = newest->recipient()))
                break;
        }
    }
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

CritiqueService::Request CompositionMargin::inlineCritiqueRequest(const Project &project, const QString &draftBody,
                                                                  const std::optional<Recipient> &recipient)
{
    CritiqueService::Request request;
    request.writingType = project.writingType();
    request.draftBody = draftBody;
    // An empty objective is left out, the same as none.
    if (project.objective() && !project.objective()->isEmpty())
        request.objective = project.objective();
    request.recipientContext = recipient ? recipient->promptContext() : std::nullopt;
    request.recentDiscussion = discussionTranscript(project);
    // Other kinds of writing go without brief, word limit and rubric, even if the project has a
    // word limit set.
    if (isAcademicPaper(project)) {
        const std::optional<BriefChecklist> checklist = BriefDocument::mergedChecklist(project);
        QList<CritiqueBriefContext::Source> sources;
        for (const BriefDocument *document : project.briefDocuments())
            sources.append(CritiqueBriefContext::Source::fromDocument(*document));
        request.briefContext = CritiqueBriefContext::render(sources, checklist);
        // The piece's own limit comes first: with 1500 there and 2000 in the checklist the request
        // says 1500, and 2000 if the piece has none.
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

bool CompositionViewModel::canRunInlineCritique() const
{
    // Requires the store as well as the service, so that a run can't finish with nowhere to put
    // its reading.
    return !m_inlineCritiqueStreaming && m_services.critiqueService && m_services.critiqueStore &&
        !text::isBlank(m_editorBuffer);
}

void CompositionViewModel::runInlineCritique()
{
    if (!canRunInlineCritique() || !activeProject())
        return;
    commitEditorBuffer();
    // Project and buffer are checked again after the commit, not assumed unchanged across it.
    Project *project = activeProject();
    if (!project || text::isBlank(m_editorBuffer))
        return;
    auto run = std::make_shared<InlineRun>();
    run->scope = PieceScope{project->id(), activePromptID()};
    // A copy, so typing during the run changes neither the text sent nor the text stored with the
    // reading.
    run->draftBody = m_editorBuffer;
    run->reader = CompositionMargin::inlineCritiqueReader(*project);
    setInlineCritiqueError(std::nullopt);
    setInlineCritiqueStreaming(true);
    const CritiqueService::Request request =
        CompositionMargin::inlineCritiqueRequest(*project, run->draftBody, run->reader);
    cancelTask(m_inlineCritiqueTask, Field::inlineCritiqueTask);

    const std::shared_ptr<CritiqueService> service = m_services.critiqueService;
    const std::shared_ptr<CritiqueResultStore> store = m_services.critiqueStore;
    QPointer<CompositionViewModel> self(this);
    run->task = detail::followStream(
        *this, service->stream(request),
        [run](std::vector<CritiquePartial> partials) {
            for (const CritiquePartial &partial : partials)
                fold(run->aggregate, run->findingsClosed, partial);
        },
        [self, run, store](std::optional<LLMError> error) {
            if (!self)
                return;
            // A newer run owns the state from here on.
            if (!self->inlineCritiqueTask() || *self->inlineCritiqueTask() != *run->task)
                return;
            // Cleared ahead of the checks below, so that a new run can start whichever way they
            // end.
            self->setInlineCritiqueTask(std::nullopt);
            self->setInlineCritiqueStreaming(false);
            if (error) {
                self->setInlineCritiqueError(QStringLiteral("Couldn't reach Scrivet: ") + error->description());
                return;
            }
            if (!run->findingsClosed) {
                self->setInlineCritiqueError(cutOffSentence);
                return;
            }
            // Resolved from the run's scope, so the reading goes to the piece it was made for even
            // if another is open. If that piece is gone, the reading is dropped without a message.
            const std::optional<PieceScope::Records> records =
                self->workspace() ? run->scope.resolve(self->modelContext()) : std::nullopt;
            if (!records)
                return;
            // A failure to store arrives as an exception; the handler returns early, which leaves
            // the cards as they were.
            try {
                CritiquePersistence::Reading reading;
                reading.aggregate = run->aggregate;
                reading.draftBody = run->draftBody;
                reading.promptID = run->scope.promptID;
                reading.recipient = run->reader;
                reading.createdAt = self->workspace()->clock().now();
                CritiquePersistence::persist(reading, *records->project, self->modelContext(), *store,
                                             self->workspace()->clock());
            } catch (const CritiquePersistError &failure) {
                self->setInlineCritiqueError(QStringLiteral("Couldn't save the reading: ") + failure.description());
                return;
            }
            // The cards appear only while the reading's prompt is open.
            if (detail::isShowing(*self, run->scope)) {
                self->reloadCritiqueFeedback(*records->project);
                self->refreshFlaggedParagraphs(*records->project);
            }
        });
    // The end callback relies on this having run: until the task is held here, it takes the run
    // for an outdated one and returns without clearing the streaming flag.
    setInlineCritiqueTask(run->task);
}

} // namespace scrivet
