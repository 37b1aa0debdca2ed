/*
 * Has a service write a prompt's draft and lands the result in the store. First drafts and
 * re-drafts share one asynchronous runner, which shows the generating phase, filters out failed,
 * empty and cancelled results, and hands the rest to a landing step of the caller's. That step
 * writes the paragraphs and clears the generation task if it is still its own, and it reloads the
 * room only if the same piece and prompt are open. A first draft that was written is followed by a
 * hand-off note, stored as the conversation's first turn. Seeding from the assembly uses no
 * service and goes through the editor buffer.
 */
#include "composition/core/CompositionDrafting.h"

#include "composition/core/CompositionMargin_p.h"
#include "composition/core/CompositionObserved_p.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/CompositionViewModel_p.h"

#include "composition/core/ServiceCall_p.h"
#include "composition/services/DraftGenerating.h"
#include "composition/services/DraftGenerationError.h"
#include "composition/services/DraftHandoffGenerating.h"
#include "core/Text.h"
#include "material/core/SiblingPromptMaterial.h"
#include "model/conversation/CompositionTurn.h"
#include "model/conversation/InterviewTurn.h"
#include "model/discovery/DiscoveryHarvestRecord.h"
#include "model/discovery/MentorContext.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/AuthorshipLedger.h"
#include "model/project/Draft.h"
#include "model/project/MintTrigger.h"
#include "model/project/Paragraph.h"
#include "model/project/ParagraphOrder.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "voice/engine/SentenceSplit.h"
#include "workspace/PieceModelWork.h"
#include "workspace/WorkspaceStore.h"

#include <QLoggingCategory>
#include <algorithm>

// First drafts from the discovery material, the assembly seed, re-drafts
// from the Concept room and the mentor's hand-off note.
namespace scrivet {

Q_LOGGING_CATEGORY(lcCompositionDrafting, "scrivet.composition.drafting")

namespace detail {

// Rethrows the stored exception to find its type, so the pointer must not be null. Model errors
// and draft errors bring their own sentence; anything else gets a general one, so no exception
// leaves this function.
QString compositionFailureSentence(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const LLMError &error) {
        return userMessageForLLMError(error);
    } catch (const DraftGenerationError &error) {
        return error.description();
    } catch (...) {
        return QStringLiteral("Something went wrong. Try again.");
    }
}

} // namespace detail

namespace {

// Inclusive: a text of 2,000 words may be re-drafted, one of 2,001 is refused.
constexpr qsizetype draftingWordLimit = 2000;

QStringList sentencesOf(const QString &text)
{
    return splitIntoSentences(text).sentences;
}

// The newest harvest record of the prompt, decoded; none when the newest
// does not decode (older ones are not tried).
// Whether the prompt (the whole piece without one) has its hand-off turn.
bool hasHandoffTurn(const Project &project, const std::optional<QUuid> &promptID)
{
    // Asked twice for each note: before the request, and again when the answer lands, since a turn
    // may have been stored in between. Without a prompt, a hand-off turn of any prompt counts.
    const QList<CompositionTurn *> turns = project.compositionTurns();
    return std::any_of(turns.begin(), turns.end(), [&promptID](const CompositionTurn *turn) {
        return turn->isDraftHandoff() && (!promptID || turn->promptID() == promptID);
    });
}

std::optional<DiscoveryHarvest> newestHarvest(const Project &project, const std::optional<QUuid> &promptID)
{
    // Sorted newest first. The sort is stable, so records with equal times keep their listed order
    // and the first of them is used.
    QList<DiscoveryHarvestRecord *> records = detail::ofPrompt(project.discoveryHarvests(), promptID);
    std::stable_sort(records.begin(), records.end(),
                     [](const DiscoveryHarvestRecord *a, const DiscoveryHarvestRecord *b) {
                         return a->createdAt() > b->createdAt();
                     });
    return records.isEmpty() ? std::nullopt : records.first()->harvest();
}

bool promptExists(const Project &project, const std::optional<QUuid> &promptID)
{
    // A piece worked on without a prompt has nothing that could have been deleted, so the check
    // passes.
    if (!promptID)
        return true;
    const QList<Prompt *> prompts = project.prompts();
    return std::any_of(prompts.begin(), prompts.end(), [&](const Prompt *p) { return p->id() == *promptID; });
}

void saveOrLog(store::Context &context, QStringView what)
{
    // Skips the save when nothing is pending. A failure is logged and not returned, so callers go
    // on as if saved and the changes stay in the context.
    if (context.hasChanges() && !context.save())
        qCWarning(lcCompositionDrafting).noquote()
            << QStringLiteral("%1 not saved: %2")
                   .arg(what.toString(), context.lastSaveError() ? context.lastSaveError()->detail() : QString());
}

// The generated paragraphs written as the prompt's mentor-assembled draft,
// their sentences recorded in the authorship ledger. Returns the joined text.
QString writeGeneratedParagraphs(store::Context &context, Project &project, const std::optional<QUuid> &promptID,
                                 const std::vector<DraftGenerating::GeneratedParagraph> &generated, const Clock &clock)
{
    // Only adds records: paragraphs the prompt already has are not removed here, so a caller must
    // first make sure there are none or delete them. Saving is left to the caller too.
    QStringList contents;
    qsizetype position = 0;
    for (const auto &paragraph : generated) {
        // The counter starts at 0 and rises by one per paragraph, so the order indexes follow the
        // order of the generated list.
        auto *record =
            context.insert(std::make_unique<Paragraph>(paragraph.content, ParagraphOrder::spaced(position++), clock));
        record->promptID.set(promptID);
        record->setOrigin(ParagraphOrigin::aiAssembled);
        record->project.set(&project);
        contents.append(paragraph.content);
    }
    project.noteDraftWritten();
    // The same blank-line join that the rest of the room uses between paragraphs. The ledger
    // records this text, and a re-draft mints its version from it.
    const QString text = contents.join(QStringLiteral("\n\n"));
    AuthorshipLedger ledger = project.authorshipLedger();
    ledger.recordSentences(text, sentencesOf);
    project.setAuthorshipLedger(ledger);
    return text;
}

DraftGenerating::Request draftGenerationRequest(const Project &project, const std::optional<QUuid> &promptID,
                                                const QList<WorkingNote *> &pinnedNotes,
                                                const QList<InterviewTurn *> &discoveryTurns,
                                                const WorkspaceStore *workspace)
{
    DraftGenerating::Request request;
    request.writerProfile = project.seedText();
    request.writingType = project.writingType();
    for (const WorkingNote *note : pinnedNotes)
        request.pinnedNotes.push_back({note->id(), note->text(), note->dimension()});
    // A turn without a readable speaker is passed on as the writer's.
    for (const InterviewTurn *turn : discoveryTurns)
        request.priorTurns.push_back({turn->id(), turn->speaker().value_or(InterviewSpeaker::writer), turn->text()});
    request.harvest = newestHarvest(project, promptID);
    const QList<MentorContext *> contexts = project.mentorContexts();
    // Only the first mentor context is read; without one the request carries no baseline.
    if (!contexts.isEmpty())
        request.registerBaseline = contexts.first()->registerBaseline();
    request.siblingMaterial = SiblingPromptMaterial::collect(project, promptID);
    // The brief needs the workspace. Whether one was found also decides the flag that
    // runDraftGeneration sets for the room.
    if (workspace)
        request.voiceBrief = workspace->voiceBriefText(project.mode());
    return request;
}

} // namespace

CompositionDrafting::CompositionDrafting(CompositionViewModel &model) : m_model(model)
{
}

bool CompositionDrafting::setDraftingFromVoiceBrief(const bool &value)
{
    return detail::assignChanged(m_draftingFromVoiceBrief, value);
}

bool CompositionDrafting::setGenerationTask(const std::optional<CompositionTask> &value)
{
    return detail::assignChanged(m_generationTask, value);
}

bool CompositionDrafting::setHandoffTask(const std::optional<CompositionTask> &value)
{
    return detail::assignChanged(m_handoffTask, value);
}

bool CompositionDrafting::cancelGeneration()
{
    // Read before the cancel, so the result tells what the caller interrupted. The generating
    // phase counts even without a task, as when the room is already waiting but no request has
    // gone out.
    const bool drafting =
        m_generationTask.has_value() || m_model.phase().kind == CompositionViewModel::Phase::Kind::generating;
    m_model.cancelTask(m_generationTask, CompositionViewModel::Field::generationTask);
    return drafting;
}

void CompositionDrafting::seedDraftFromAssembly(Project &project)
{
    // Only the blocks of the open prompt are used, ordered by index; blocks with equal indexes
    // keep their listed order.
    QList<AssemblyBlock *> blocks = detail::ofPrompt(project.assemblyBlocks(), m_model.activePromptID());
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const AssemblyBlock *a, const AssemblyBlock *b) { return a->orderIndex() < b->orderIndex(); });
    QStringList texts;
    for (const AssemblyBlock *block : blocks) {
        // Blocks of other kinds, or with a raw value that does not decode, add nothing. A fragment
        // "A", an empty write-here block and a write-here block " B " give the paragraphs "A" and
        // "B".
        const std::optional<AssemblyBlockKind> kind = enumFromRaw<AssemblyBlockKind>(block->kindRaw());
        if (kind == AssemblyBlockKind::fragment)
            texts.append(block->content());
        else if (kind == AssemblyBlockKind::writeHere && !text::isBlank(block->content()))
            texts.append(text::trimmed(block->content()));
    }
    // The seed goes through the ordinary commit, so the records are exactly
    // the buffer's paragraphs: trimmed, none empty, the writer's own.
    m_model.setEditorBuffer(text::splitIntoParagraphs(texts.join(QStringLiteral("\n\n"))).join(QStringLiteral("\n\n")));
    // With no usable blocks the buffer is empty and nothing is committed; the room still becomes
    // ready, with a blank draft.
    if (!m_model.editorBuffer().isEmpty())
        m_model.commitEditorBuffer();
    // Taken after the commit, so the seeded text itself is the baseline that later edits are
    // compared with.
    m_model.setBaselineBuffer(m_model.editorBuffer());
    m_model.setPhase(CompositionViewModel::Phase::ready());
}

// Land is called as land(model, piece, generated, current), only for a draft that is not empty,
// was not cancelled, and whose piece and prompt still exist. It must clear the generation task
// when current is true and move the room out of the generating phase, because the runner does
// neither on success.
template <typename Land>
void CompositionDrafting::runDraftGeneration(Project &project, const std::optional<QUuid> &promptID, Land land)
{
    m_model.setPhase(CompositionViewModel::Phase::generating());
    const DraftGenerating::Request request =
        draftGenerationRequest(project, promptID, m_model.pinnedNotes(), m_model.discoveryTurns(), m_model.workspace());
    m_model.setDraftingFromVoiceBrief(request.voiceBrief.has_value());

    QFuture<std::vector<DraftGenerating::GeneratedParagraph>> draft =
        m_model.services().draftGenerator->generateDraft(request);
    // The callback keeps the id and looks the piece up again, since the project may have been
    // deleted before the draft comes.
    const QUuid projectID = project.id();
    if (m_model.workspace())
        m_model.workspace()->pieceWork().track(projectID, draft);
    const CompositionTask task = CompositionTask::of(draft);
    m_model.setGenerationTask(task);
    QPointer<CompositionViewModel> self(&m_model);
    detail::whenFinished(&m_model, draft, [self, task, projectID, promptID, land](auto outcome) {
        if (!self)
            return;
        // False when another run has taken this one's place or the task was cleared. Such a run
        // must not clear the newer task or show its own failure.
        const bool current = self->generationTask() == task;
        // Points into outcome. When the draft is empty, the assignment below replaces the vector
        // it points to, but the failure branch that follows returns before the pointer is used
        // again.
        auto *generated = std::get_if<0>(&outcome);
        // An empty draft never lands: not over the writer's paragraphs, not as a first draft.
        if (generated && generated->empty())
            outcome = std::make_exception_ptr(DraftGenerationError::emptyDraft());
        if (const auto *failure = std::get_if<std::exception_ptr>(&outcome)) {
            // A cancelled or superseded run leaves the room's state alone.
            if (current && !task.isCancelled())
                self->m_drafting.showDraftGenerationFailure(detail::compositionFailureSentence(*failure));
            return;
        }
        // A draft that arrives although its run was cancelled is thrown away; only the task is
        // tidied up, and the phase is left to whoever cancelled.
        if (task.isCancelled()) {
            if (current)
                self->setGenerationTask(std::nullopt);
            return;
        }
        // The prompt is checked as well as the piece: paragraphs written for a deleted prompt
        // would belong to nothing the writer can open.
        Project *piece = self->modelContext().object<Project>(projectID);
        if (!piece || !promptExists(*piece, promptID)) {
            if (current)
                self->setGenerationTask(std::nullopt);
            return;
        }
        land(*self, *piece, *generated, current);
    });
}

void CompositionDrafting::showDraftGenerationFailure(const QString &sentence)
{
    m_model.setGenerationTask(std::nullopt);
    // The failed phase takes the place of the draft, so it is used only when there are no
    // paragraphs to go back to.
    if (m_model.paragraphs().isEmpty()) {
        m_model.setPhase(CompositionViewModel::Phase::failed(sentence));
        return;
    }
    // The writer's paragraphs are still there: the room goes back to them
    // and says what happened, rather than standing in for the draft.
    m_model.setPhase(CompositionViewModel::Phase::ready());
    // Started only if no poll is running, since a room that already had a draft may have kept its
    // own.
    if (!m_model.rescuePollTask())
        m_model.startRescuePoll();
    if (m_model.workspace())
        m_model.workspace()->showDraftVersionToast(sentence);
}

void CompositionDrafting::startDraftGeneration(Project &project)
{
    // One generation at a time: a second call while a task is held does nothing.
    if (m_generationTask || !m_model.services().draftGenerator)
        return;
    // Typing not yet committed is stored first, so the landing step finds those paragraphs and
    // does not write a draft beside them.
    if (m_model.hasPendingCommit())
        m_model.commitEditorBuffer();
    const std::optional<QUuid> promptID = m_model.activePromptID();
    runDraftGeneration(project, promptID,
                       [promptID](CompositionViewModel &self, Project &piece,
                                  const std::vector<DraftGenerating::GeneratedParagraph> &generated, bool current) {
                           // The draft belongs to the prompt it was asked for, whatever is open
                           // now, and never over paragraphs the prompt has gained meanwhile.
                           const bool written = detail::ofPrompt(piece.paragraphs(), promptID).isEmpty();
                           if (written) {
                               writeGeneratedParagraphs(self.modelContext(), piece, promptID, generated, self.clock());
                               saveOrLog(self.modelContext(), u"generated draft");
                           }
                           // Worked out apart from current: a draft can be stored for its prompt
                           // while the writer looks at another, and then the room's view is left
                           // alone.
                           const bool stillOpen = self.activeProject() == &piece && self.activePromptID() == promptID;
                           if (current)
                               self.setGenerationTask(std::nullopt);
                           if (!stillOpen)
                               return;
                           self.loadFromProject(piece);
                           self.setPhase(CompositionViewModel::Phase::ready());
                           if (!self.rescuePollTask())
                               self.startRescuePoll();
                           // Comes after the load, because startDraftHandoff reads the paragraphs
                           // and the active prompt from the view model. When the draft was not
                           // written there is nothing to hand off.
                           if (written)
                               self.startDraftHandoff(piece);
                       });
}

void CompositionDrafting::startReDraftFromConcept(Project &project)
{
    const std::optional<QUuid> promptID = m_model.activePromptID();
    // Prefers the stored text of the prompt and falls back on the buffer when there is none.
    const QString text = project.compositionText(promptID).value_or(m_model.editorBuffer());
    const bool overLimit = text::splitIntoWords(text).size() > draftingWordLimit;
    if (m_generationTask || overLimit || !m_model.services().draftGenerator) {
        // Refused: the room leaves its waiting view (a running generation
        // keeps its own) and says why.
        const std::optional<QString> reason = m_model.reDraftUnavailableReason();
        if (!m_generationTask) {
            m_model.setPhase(CompositionViewModel::Phase::ready());
            m_model.startRescuePoll();
        }
        if (reason && m_model.workspace())
            m_model.workspace()->showDraftVersionToast(*reason);
        return;
    }
    // The version kept below is built from the paragraph records, so the buffer has to be
    // committed to them first.
    m_model.commitEditorBuffer();
    QStringList contents;
    for (const Paragraph *paragraph : std::as_const(m_model.paragraphs()))
        contents.append(paragraph->content());
    const QString current = text::trimmed(contents.join(QStringLiteral("\n\n")));
    const Draft *previous = project.latestDraft(promptID);
    // The text about to be replaced is kept as a version, but only if it is not empty and differs
    // from the latest one after trimming. A draft unchanged since its last version is not stored
    // twice.
    if (m_model.workspace() && !current.isEmpty() && (!previous || text::trimmed(previous->body()) != current)) {
        m_model.workspace()->mintDraftVersion(project, current, promptID, std::nullopt, previous);
        saveOrLog(m_model.modelContext(), u"kept version");
    }
    runDraftGeneration(project, promptID,
                       [promptID](CompositionViewModel &self, Project &piece,
                                  const std::vector<DraftGenerating::GeneratedParagraph> &generated, bool current) {
                           // Without a workspace no version can be minted, so this returns before
                           // the old paragraphs are removed and the draft stays as it was.
                           if (!self.workspace()) {
                               if (current)
                                   self.setGenerationTask(std::nullopt);
                               return;
                           }
                           // The old paragraphs go before the new ones are written. The other way
                           // round, the new records would match the same prompt and be removed
                           // with them.
                           for (Paragraph *old : detail::ofPrompt(piece.paragraphs(), promptID)) {
                               old->project.set(nullptr);
                               self.modelContext().remove(old);
                           }
                           const QString newText =
                               writeGeneratedParagraphs(self.modelContext(), piece, promptID, generated, self.clock());
                           // Read before minting, while the latest draft is still the one being
                           // replaced. Its number is copied for the message below.
                           const Draft *previous = piece.latestDraft(promptID);
                           const std::optional<qint64> previousNumber =
                               previous ? std::optional(previous->version()) : std::nullopt;
                           const Draft &version = self.workspace()->mintDraftVersion(
                               piece, newText, promptID, MintTrigger::reDraftFromConcept, previous);
                           saveOrLog(self.modelContext(), u"re-draft");
                           if (current)
                               self.setGenerationTask(std::nullopt);
                           // The new version is already stored by now; only the reload depends on
                           // whether the same piece and prompt are still open.
                           if (self.activeProject() == &piece && self.activePromptID() == promptID) {
                               self.loadFromProject(piece);
                               self.setPhase(CompositionViewModel::Phase::ready());
                               if (!self.rescuePollTask())
                                   self.startRescuePoll();
                           }
                           // With a previous version 2 and a new one numbered 3, the message reads
                           // "v3 created · v2 preserved in Versions". Without an earlier version
                           // there is no message.
                           if (previousNumber)
                               self.workspace()->showDraftVersionToast(
                                   QStringLiteral("v%1 created \u00B7 v%2 preserved in Versions")
                                       .arg(QString::number(version.version()), QString::number(*previousNumber)));
                       });
}

void CompositionDrafting::startDraftHandoff(Project &project)
{
    if (!m_model.services().draftHandoffService || m_model.paragraphs().isEmpty())
        return;
    const std::optional<QUuid> promptID = m_model.activePromptID();
    const PieceScope scope{project.id(), promptID};
    // The kind includes the prompt, so notes for two prompts of one piece can run side by side
    // while a second one for the same prompt is refused.
    const QString kind = pieceWorkKind(detail::handoffWork, promptID);
    // One hand-off per prompt, also while one is on its way.
    if (hasHandoffTurn(project, promptID) || m_model.workspace()->pieceWork().isRunning(scope.projectID, kind))
        return;
    DraftHandoffGenerating::Request request;
    request.writingType = project.writingType();
    request.writerProfile = project.seedText();
    const auto &paragraphs = m_model.paragraphs();
    // Paragraphs are numbered from 0 in this request, unlike the scopes of a redraft proposal,
    // which start at 1.
    for (qsizetype i = 0; i < paragraphs.size(); ++i)
        request.draftParagraphs.push_back({qint64(i), paragraphs.at(i)->content()});
    request.harvest = newestHarvest(project, promptID);

    // The turn belongs to the piece and prompt of the draft: it is stored
    // there whatever the window shows when it comes.
    QFuture<std::optional<QString>> note = m_model.services().draftHandoffService->generateHandoff(request);
    const CompositionTask task = CompositionTask::of(note);
    m_model.setHandoffTask(task);
    QPointer<CompositionViewModel> self(&m_model);
    // Captured beside the guarded model pointer, because the turn is stored through the
    // workspace's context and clock even when the room has gone.
    WorkspaceStore *workspace = m_model.workspace();
    workspace->pieceWork().follow<std::optional<QString>>(
        scope.projectID, kind, note, [self, task, scope, workspace](QFuture<std::optional<QString>> finished) {
            if (self && self->handoffTask() == task)
                self->setHandoffTask(std::nullopt);
            // Has to come before result(), which may be called only on a future that holds a
            // result. A failed or cancelled note is dropped without a message.
            if (task.isCancelled() || finished.isCanceled() || finished.resultCount() == 0)
                return;
            const std::optional<QString> text = finished.result();
            store::Context &context = workspace->modelContext();
            // Looked up only now from the ids in the scope, since the piece or the prompt may have
            // been deleted while the note was being written.
            const std::optional<PieceScope::Records> records = scope.resolve(context);
            if (!text || text::isBlank(*text) || !records || hasHandoffTurn(*records->project, scope.promptID))
                return;
            auto *turn = context.insert(std::make_unique<CompositionTurn>(QStringLiteral("mentor"),
                                                                          text::trimmed(*text), 0, scope.promptID,
                                                                          std::nullopt, true, workspace->clock()));
            // The note is inserted with order index 0, so the earlier turns of the same prompt
            // move up by one: 0, 1, 2 become 1, 2, 3 and the hand-off stands first. Without a
            // prompt, the turns of the whole piece move.
            for (CompositionTurn *earlier : records->project->compositionTurns()) {
                if (earlier != turn && (!scope.promptID || earlier->promptID() == scope.promptID))
                    earlier->orderIndex.set(earlier->orderIndex() + 1);
            }
            turn->project.set(records->project);
            saveOrLog(context, u"hand-off turn");
        });
}

} // namespace scrivet
