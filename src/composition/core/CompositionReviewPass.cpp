/*
 * Sends the draft and the writer's notes to the review service, stores the changes that come back,
 * and later writes the accepted ones into the draft. A run keeps its own copy of the paragraphs,
 * and the answer is planned against that copy when the stream ends, while applying, staleness and
 * previews look at the buffer as it is at that moment. The run itself changes room state through
 * the view model's setters. Ending a review cancels the task, removes the stored result and
 * returns the phase to building.
 */
#include "composition/core/CompositionReviewPass.h"

#include "composition/core/CompositionMargin.h"
#include "composition/core/CompositionMargin_p.h"
#include "composition/core/CompositionObserved_p.h"
#include "composition/core/CompositionViewModel.h"

#include "composition/core/ParagraphDiagnostics.h"
#include "composition/services/CompositionReviewing.h"
#include "composition/services/ReviewChangePlan.h"
#include "core/Logging.h"
#include "core/Text.h"
#include "llm/LLMError.h"
#include "model/critique/ReviewChange.h"
#include "model/critique/ReviewNote.h"
#include "model/critique/ReviewResult.h"
#include "model/project/AuthorshipLedger.h"
#include "model/project/Project.h"
#include "workspace/WorkspaceStore.h"

#include <QLoggingCategory>

// The review pass: an editing pass over the draft driven by the writer's
// notes, stored as a result with one change per planned paragraph, answered
// by the review sheet and applied as one undoable edit.
namespace scrivet {

namespace {

// Also the outcome when the stream ends without an error but no change list was ever received.
const QString nothingArrived = QStringLiteral(
    "Scrivet stopped before any change arrived, so nothing was changed. Your notes are still here \u2014 try again.");
const QString noRevision = QStringLiteral("Scrivet didn't return a revision. Try again.");

// Shared by both stream callbacks, which outlive the call that started them: the first fills
// `list`, the second reads it. `paragraphs` is the draft as sent, not as it stands when the answer
// arrives.
struct ReviewRun {
    PieceScope scope;
    QStringList paragraphs;
    // Counts the request note as well as the pending ones; used for the log line.
    qint64 notes = 0;
    std::optional<QString> requestNote;
    std::optional<ReviewChangeList> list;
    std::optional<CompositionTask> task;
};

// False once the model holds another task or none, so the end of an older pass can't clear the
// task or phase of a newer one.
bool ownsTask(const CompositionViewModel &model, const ReviewRun &run)
{
    return model.reviewTask() && run.task && *model.reviewTask() == *run.task;
}

// Stores the pass's result against the piece and prompt it started from,
// whatever the window shows by then (a piece in the Trash included); returns
// the sentence of the failure it ended with instead, when nothing arrived to
// store. A piece deleted for good took its notes with it: nothing to say.
std::optional<QString> storeReviewPass(WorkspaceStore &workspace, const ReviewRun &run, const ReviewChangeList &list)
{
    store::Context &context = workspace.modelContext();
    const std::optional<PieceScope::Records> records = run.scope.resolve(context);
    if (!records)
        return std::nullopt;
    // Planned against the paragraphs that were sent, because the indexes in the answer refer to
    // those even if the draft has been edited since.
    const ReviewChangePlan::Plan plan = ReviewChangePlan::items(list.changes, run.paragraphs);
    // Drops come from two places, the parsed list and the planning; both are counted in the log
    // and stored in the report, one per line.
    QStringList dropped = list.dropped;
    dropped.append(plan.dropped);
    qCInfo(lcParagraphDiag).noquote() << QStringLiteral("reviewPassParsed paragraphs=%1 notes=%2 parsed=%3 kept=%4 "
                                                        "dropped=%5 incomplete=%6")
                                             .arg(QString::number(run.paragraphs.size()), QString::number(run.notes),
                                                  QString::number(list.changes.size()),
                                                  QString::number(plan.items.size()), QString::number(dropped.size()),
                                                  list.incomplete ? QStringLiteral("true") : QStringLiteral("false"));
    // An empty plan is not always a failure: a complete answer that had the changes tag, or had
    // something dropped, goes on to be stored as a result with no changes.
    if (plan.items.empty()) {
        if (list.incomplete)
            return nothingArrived;
        if (!list.sawChangesTag && dropped.isEmpty())
            return noRevision;
    }
    // The context takes ownership; the plain pointer is kept only to fill in the fields and link
    // the changes.
    auto *result = context.insert(std::make_unique<ReviewResult>(list.raw, workspace.clock()));
    result->promptID.set(run.scope.promptID);
    result->project.set(records->project);
    result->incomplete.set(list.incomplete);
    result->droppedReport.set(dropped.join(QLatin1Char('\n')));
    result->requestNote.set(run.requestNote);
    // Numbers the changes 0, 1, 2 and so on in plan order.
    qint64 order = 0;
    for (const ReviewChangePlan::Item &item : plan.items) {
        auto *change = context.insert(std::make_unique<ReviewChange>(
            item.paragraphIndex, item.beforeText, item.afterText, item.kind, item.accepted, order++));
        change->result.set(result);
    }
    // Saved once, after the changes are linked, so the result and its changes go in together.
    detail::saveOrLog(context, "the review result");
    return std::nullopt;
}

// Rebuilds the plan from the stored changes, so toggles and stale confirmations made since the
// pass count.
std::vector<ReviewChangePlan::Item> planOf(const ReviewResult &result)
{
    std::vector<ReviewChangePlan::Item> items;
    for (const ReviewChange *change : result.orderedChanges())
        items.push_back(ReviewChangePlan::Item::fromChange(*change));
    return items;
}

} // namespace

CompositionReviewPass::CompositionReviewPass(CompositionViewModel &model) : m_model(model)
{
}

// Like the setters below, hands back what `assignChanged` reports; the pass itself calls the
// model's setter of the same name.
bool CompositionReviewPass::setPendingReviewNotes(const QList<ReviewNote *> &value)
{
    return detail::assignChanged(m_pendingReviewNotes, value);
}

bool CompositionReviewPass::setReviewPhase(const Phase &value)
{
    return detail::assignChanged(m_reviewPhase, value);
}

// Holds a pointer to a record the store owns; `discardReview` removes the record and then clears
// this.
bool CompositionReviewPass::setReviewResult(ReviewResult *const &value)
{
    return detail::assignChanged(m_reviewResult, value);
}

bool CompositionReviewPass::setPendingDraftLevelNote(const QString &value)
{
    return detail::assignChanged(m_pendingDraftLevelNote, value);
}

bool CompositionReviewPass::setReviewSnippets(const QList<ReviewSnippet *> &value)
{
    return detail::assignChanged(m_reviewSnippets, value);
}

bool CompositionReviewPass::setReviewTask(const std::optional<CompositionTask> &value)
{
    return detail::assignChanged(m_reviewTask, value);
}

// Does nothing without an open project and a review service. The pending notes are sent but stay
// in place, so a failed pass can be tried again with them.
void CompositionReviewPass::runReviewPass(const std::optional<QString> &requestNote)
{
    const std::shared_ptr<CompositionReviewing> service = m_model.services().reviewService;
    if (!m_model.activeProject() || !service)
        return;
    // Committed before the paragraphs are read, and the project is fetched again afterwards
    // instead of relying on the check above.
    m_model.commitEditorBuffer();
    Project *project = m_model.activeProject();
    if (!project)
        return;
    auto run = std::make_shared<ReviewRun>();
    run->scope = PieceScope{project->id(), m_model.activePromptID()};
    run->paragraphs = detail::bufferParagraphTexts(m_model);
    m_model.setReviewPhase(Phase::generating());

    CompositionReviewing::Request request;
    for (const ReviewNote *note : m_pendingReviewNotes)
        request.notes.push_back({note->quotedExcerpt(), note->note()});
    // The request note has no excerpt. "  tighten  " is sent and remembered as "tighten"; one that
    // is blank after trimming is neither sent nor stored.
    if (requestNote) {
        const QString trimmed = text::trimmed(*requestNote);
        if (!trimmed.isEmpty()) {
            request.notes.push_back({std::nullopt, trimmed});
            run->requestNote = trimmed;
        }
    }
    run->notes = qint64(request.notes.size());
    request.writerProfile = project->seedText();
    // Indexes start at 0, matching positions in `run->paragraphs`, which the planning relies on
    // later.
    request.writingType = project->writingType();
    for (qsizetype i = 0; i < run->paragraphs.size(); ++i)
        request.draftParagraphs.push_back({i, run->paragraphs.at(i)});
    WorkspaceStore *workspace = m_model.workspace();
    request.voiceBrief = workspace ? workspace->voiceBriefText(project->mode()) : std::nullopt;

    // The pass belongs to the piece and prompt it started from: it is
    // followed to its end and its result stored there (or the sentence of
    // its failure kept for the room) whatever the window shows by then.
    QPointer<CompositionViewModel> self(&m_model);
    // The prompt is part of the kind, and a failure notice is left under this same kind.
    const QString kind = pieceWorkKind(detail::reviewWork, run->scope.promptID);
    // The closing callback dereferences `run->task`, so it must not run before this assignment is
    // done.
    run->task = detail::followPieceStream(
        workspace->pieceWork(), run->scope.projectID, kind, service->streamReview(request),
        [run](std::vector<ReviewPartial> partials) {
            // A later change list replaces the earlier one instead of adding to it, so the last
            // one received is what gets stored.
            for (ReviewPartial &partial : partials) {
                if (auto *list = std::get_if<ReviewPartial::ChangeList>(&partial.value))
                    run->list = std::move(list->list);
            }
        },
        [self, run, service, workspace, kind](std::optional<LLMError> error) {
            // Decided before the task is cleared, since clearing it would make the answer false.
            const bool own = self && ownsTask(*self, *run);
            if (own)
                self->setReviewTask(std::nullopt);
            // A cancelled pass stores nothing and leaves no notice.
            if (run->task->isCancelled())
                return;
            std::optional<QString> failure;
            // On an error, a list that had already arrived is not stored; only the message is
            // kept.
            if (error) {
                failure = userMessageForLLMError(*error);
            } else {
                ReviewChangeList list;
                if (run->list)
                    list = *run->list;
                else
                    list.incomplete = true;
                failure = storeReviewPass(*workspace, *run, list);
            }
            if (failure)
                workspace->pieceWork().leaveNotice(run->scope.projectID, kind, *failure);
            // A room that no longer shows the pass's prompt stops waiting for it.
            if (own && !detail::isShowing(*self, run->scope) &&
                self->reviewPhase() == CompositionViewModel::ReviewPhase::generating())
                self->setReviewPhase(failure ? CompositionViewModel::ReviewPhase::failed(*failure)
                                             : CompositionViewModel::ReviewPhase::building());
        });
    m_model.setReviewTask(run->task);
}

// `clearPendingNotes` is true after changes were applied, when the notes are used up, and false
// before a rerun, which needs them again.
void CompositionReviewPass::discardReview(bool clearPendingNotes)
{
    m_model.cancelTask(m_reviewTask, CompositionViewModel::Field::reviewTask);
    store::Context &context = m_model.modelContext();
    if (m_reviewResult) {
        context.remove(m_reviewResult);
        m_model.setReviewResult(nullptr);
    }
    if (clearPendingNotes) {
        // The list is emptied only after the loop, which is still walking it.
        for (ReviewNote *note : m_pendingReviewNotes)
            context.remove(note);
        m_model.setPendingReviewNotes({});
    }
    detail::saveOrLog(context, "the ended review");
    m_model.setReviewPhase(Phase::building());
}

void CompositionReviewPass::runReviewAgain()
{
    if (!CompositionMargin::canRunReviewAgain(m_model))
        return;
    // Copied first, because `discardReview` removes the result that holds it.
    const std::optional<QString> requestNote = m_reviewResult->requestNote();
    discardReview(false);
    runReviewPass(requestNote);
}

// Needs a result on show that is marked incomplete. `runReviewAgain` relies on this check before
// it reads the result.
bool CompositionMargin::canRunReviewAgain(const CompositionViewModel &model)
{
    return model.reviewPhase() == CompositionViewModel::ReviewPhase::reviewing() && model.reviewResult() &&
        model.reviewResult()->incomplete() && model.services().reviewService && !model.isStudentWork();
}

void CompositionReviewPass::applyReviewChanges()
{
    if (!m_reviewResult)
        return;
    Project *project = m_model.activeProject();
    WorkspaceStore *workspace = m_model.workspace();
    const QStringList paragraphs = detail::bufferParagraphTexts(m_model);
    // Both versions are joined the same way, so they differ only where paragraphs do: "A" and "B"
    // become "A", a blank line, "B".
    const QString before = paragraphs.join(QStringLiteral("\n\n"));
    const ReviewChangePlan::Applied applied = ReviewChangePlan::apply(planOf(*m_reviewResult), paragraphs);
    ParagraphDiagnostics::reviewApplyComposed(workspace ? &workspace->preferences() : nullptr, paragraphs,
                                              applied.paragraphs, applied.applied, applied.notAccepted,
                                              applied.skipped);
    const QString after = applied.paragraphs.join(QStringLiteral("\n\n"));
    if (project) {
        if (workspace)
            workspace->applyCritiqueEdits(*project, before, after, m_model.activePromptID());
        // Works on a copy that has to be set back on the project for the new sentences to be kept.
        AuthorshipLedger ledger = project->authorshipLedger();
        ledger.recordNewSentences(before, after, detail::ledgerSentences);
        project->setAuthorshipLedger(ledger);
    }
    // Set before the buffer changes and carrying the same text, so the whole set of changes is one
    // named edit.
    m_model.setPendingUndoableEdit(CompositionViewModel::UndoableEdit{after, QStringLiteral("Apply Review Changes")});
    m_model.setEditorBuffer(after);
    m_model.commitEditorBuffer();
    // Comes last because the plan was read from the stored result that this removes, along with
    // the notes.
    discardReview(true);
}

void CompositionReviewPass::toggleReviewChange(ReviewChange &change)
{
    change.toggleAccepted();
    detail::saveOrLog(m_model.modelContext(), "the review change");
}

// Asked against the current buffer, so the answer can change as the writer edits.
bool CompositionReviewPass::reviewChangeWillApply(const ReviewChange &change) const
{
    return ReviewChangePlan::willApply(ReviewChangePlan::Item::fromChange(change),
                                       detail::bufferParagraphTexts(m_model));
}

// Stale means that no current position is found for the change in the buffer's paragraphs.
bool CompositionMargin::isReviewChangeStale(const CompositionViewModel &model, const ReviewChange &change)
{
    return !ReviewChangePlan::currentPosition(ReviewChangePlan::Item::fromChange(change),
                                              detail::bufferParagraphTexts(model));
}

std::optional<QString> CompositionMargin::currentTextForReviewChange(const CompositionViewModel &model,
                                                                     const ReviewChange &change)
{
    const QStringList paragraphs = detail::bufferParagraphTexts(model);
    // An added paragraph has no text of its own in the draft yet, so the one before it is shown:
    // index 3 gives paragraph 2, and index 0 gives -1, hence nothing. Other kinds use their index
    // as it is.
    const qint64 at = change.kind() == ReviewChangeKind::added ? change.paragraphIndex() - 1 : change.paragraphIndex();
    if (at < 0 || at >= paragraphs.size())
        return std::nullopt;
    return paragraphs.at(at);
}

void CompositionMargin::confirmStaleReviewChange(CompositionViewModel &model, ReviewChange &change)
{
    change.confirmStale();
    detail::saveOrLog(model.modelContext(), "the review change");
}

// 1 gives "1 change arrived"; 0 and 3 give "0 changes" and "3 changes".
QString CompositionMargin::reviewIncompleteNotice(qint64 arrived)
{
    return QStringLiteral(
               "Scrivet stopped before finishing \u2014 %1 change%2 arrived; you can apply them or run again.")
        .arg(QString::number(arrived), arrived == 1 ? QString() : QStringLiteral("s"));
}

} // namespace scrivet
