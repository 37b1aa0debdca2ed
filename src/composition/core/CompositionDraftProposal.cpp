/*
 * Prepares a redraft of part of the piece and sends the request. Starting a proposal infers its
 * scope from the selection, the conversation and the buffer, stores it through the view model, and
 * then asks the conversation service for a one-line intent, which lands later if the same proposal
 * is still open. Choosing another scope asks again. Confirming checks the scope against the
 * current buffer, then sends passages and paragraph spans as conversation turns and the whole
 * piece as a review pass. Scopes number and count paragraphs from the editor buffer, not from the
 * stored records.
 */
#include "composition/core/CompositionDraftProposal.h"

#include "composition/core/CompositionMargin.h"
#include "composition/core/CompositionMargin_p.h"
#include "composition/core/CompositionObserved_p.h"
#include "composition/core/CompositionViewModel.h"

#include "composition/core/ServiceCall_p.h"
#include "composition/services/CompositionConversing.h"
#include "core/Text.h"
#include "model/conversation/CompositionTurn.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "word/markdown/DocxMarkdown.h"

#include <algorithm>

// Write with me and the redraft proposal: the part of the draft to redraft,
// the one-line intent asked of the model, and the redraft itself.
namespace scrivet {

namespace {

// Inclusive: a piece of 2,500 words still passes, one of 2,501 does not, unless review notes are
// pending.
constexpr qsizetype wholePieceWordLimit = 2500;
constexpr qsizetype paragraphLabelLength = 40;
constexpr qsizetype sectionChunkWords = 600;
constexpr qsizetype intentTurns = 6;

// Serves the static margin functions, which hold only the view model. The callback of the
// cancelled request checks its own copy of the task, so an answer that comes later no longer
// touches the proposal.
void cancelIntent(CompositionViewModel &model)
{
    if (model.draftIntentTask())
        model.draftIntentTask()->cancel();
    model.setDraftIntentTask(std::nullopt);
}

} // namespace

bool CompositionMargin::writeWithMeEnabled(const CompositionViewModel &model)
{
    // Student work reads as off whatever the project has stored, and the setter below refuses to
    // change the stored value there.
    const Project *project = detail::activeProjectOf(model);
    return project && !model.isStudentWork() && project->writeWithMe();
}

void CompositionMargin::setWriteWithMe(CompositionViewModel &model, bool on)
{
    Project *project = detail::activeProjectOf(model);
    if (!project || model.isStudentWork())
        return;
    project->writeWithMe.set(on);
    detail::saveOrLog(model.modelContext(), "the Write with me switch");
}

bool CompositionMargin::canStartDraftProposal(const CompositionViewModel &model)
{
    // The conversation service is needed for the intent, and a streaming answer blocks the start
    // just as it blocks confirming.
    return !model.isStudentWork() && model.services().conversationService && !model.conversationStreaming() &&
        model.reviewPhase() == CompositionViewModel::ReviewPhase::building() && !model.isEditorBufferBlank();
}

CompositionDraftProposal::CompositionDraftProposal(CompositionViewModel &model) : m_model(model)
{
}

bool CompositionDraftProposal::setDraftProposal(const std::optional<Proposal> &value)
{
    return detail::assignChanged(m_draftProposal, value);
}

void CompositionDraftProposal::cancelIntent()
{
    m_model.cancelTask(m_draftIntentTask, std::nullopt);
}

void CompositionDraftProposal::startDraftProposal()
{
    if (!CompositionMargin::canStartDraftProposal(m_model))
        return;
    m_model.setMarginTab(CompositionViewModel::MarginTab::discussion);
    // A selection that no longer occurs word for word in the buffer is dropped, so the inference
    // works from the turns and paragraphs alone. Confirming a passage makes the same check again.
    std::optional<QString> passage = m_model.editorSelectionPassage();
    if (passage && !m_model.editorBuffer().contains(*passage))
        passage.reset();
    QStringList turnTexts;
    for (const CompositionTurn *turn : m_model.conversationTurns())
        turnTexts.append(turn->text());
    const DraftScopeInference::Inference inference =
        DraftScopeInference::infer(passage, turnTexts, detail::bufferParagraphTexts(m_model));
    Proposal proposal;
    proposal.id = QUuid::createUuid();
    proposal.scope = inference.scope;
    proposal.isGuess = inference.isGuess;
    proposal.candidates = inference.candidates;
    // Stored before the intent is asked for, because refreshDraftProposalIntent works on the
    // proposal already held and returns when there is none. The fresh id lets a late answer to an
    // earlier proposal be told apart.
    m_model.setDraftProposal(proposal);
    refreshDraftProposalIntent();
}

void CompositionDraftProposal::refreshDraftProposalIntent()
{
    // Comes before the early returns, so an earlier request is stopped even when no new one can be
    // made.
    cancelIntent();
    const std::shared_ptr<CompositionConversing> service = m_model.services().conversationService;
    Project *project = m_model.activeProject();
    if (!m_draftProposal || !service || !project)
        return;
    const QList<CompositionTurn *> &shown = m_model.conversationTurns();
    // Takes the last six turns: with ten shown, mid(4) gives turns 5 to 10. With four shown the
    // start would be -2, which max raises to 0, so all four are taken.
    const QList<CompositionTurn *> recent = shown.mid(std::max<qsizetype>(0, shown.size() - intentTurns));
    std::optional<Proposal> proposal = m_draftProposal;
    // With no conversation there is nothing to read an intent from, so the card gets none and
    // stops waiting without a service call.
    if (recent.isEmpty()) {
        proposal->intent.reset();
        proposal->intentLoading = false;
        m_model.setDraftProposal(proposal);
        return;
    }
    // Shown as loading before the call goes out. The proposal is edited as a copy and set whole,
    // so the setter can compare it with the old value and report the change.
    proposal->intentLoading = true;
    m_model.setDraftProposal(proposal);
    std::vector<CompositionConversing::Request::Turn> turns;
    // A speaker other than "writer" is passed on as the mentor.
    for (const CompositionTurn *turn : recent)
        turns.push_back(
            {turn->id(),
             turn->speakerRaw() == QStringLiteral("writer") ? InterviewSpeaker::writer : InterviewSpeaker::mentor,
             turn->text(), turn->quotedExcerpt(), false});
    QFuture<std::optional<QString>> call =
        service->inferRedraftIntent(project->writingType(), proposal->scope.summary(), turns);
    const CompositionTask task = CompositionTask::of(call);
    setDraftIntentTask(task);
    const QUuid proposalID = proposal->id;
    // The answer may come after the room is gone, so the callback holds a guarded pointer and
    // tests it before touching the model.
    QPointer<CompositionViewModel> self(&m_model);
    detail::whenFinished(&m_model, call, [self, task, proposalID](auto outcome) {
        if (!self || task.isCancelled())
            return;
        // Clears the task only if it is still this one, so a newer request keeps its own.
        if (self->draftIntentTask() == task)
            self->setDraftIntentTask(std::nullopt);
        std::optional<CompositionViewModel::DraftProposal> open = self->draftProposal();
        // An answer for a proposal replaced or dismissed since is dropped.
        if (!open || open->id != proposalID)
            return;
        // A failed call ends the wait like an answer without an intent: the proposal stays open
        // and can still be confirmed.
        open->intent = std::holds_alternative<std::optional<QString>>(outcome)
            ? std::get<std::optional<QString>>(outcome)
            : std::nullopt;
        open->intentLoading = false;
        self->setDraftProposal(open);
    });
}

void CompositionMargin::chooseDraftProposalScope(CompositionViewModel &model, const DraftScope &scope)
{
    std::optional<CompositionViewModel::DraftProposal> proposal = model.draftProposal();
    if (!proposal)
        return;
    // The writer's choice ends the guess, so its alternatives go too. The intent is then asked for
    // again, because the service is given the scope's summary.
    proposal->scope = scope;
    proposal->isGuess = false;
    proposal->candidates.clear();
    model.setDraftProposal(proposal);
    model.refreshDraftProposalIntent();
}

std::optional<DraftScope> CompositionMargin::draftProposalPassageScope(const CompositionViewModel &model)
{
    const std::optional<QString> passage = model.editorSelectionPassage();
    if (!passage || !model.editorBuffer().contains(*passage))
        return std::nullopt;
    // No turns are passed, so the conversation plays no part here: the scope rests on the selected
    // passage and the buffer.
    return DraftScopeInference::scope(passage, {}, detail::bufferParagraphTexts(model));
}

QList<DraftScopeInference::Section> CompositionMargin::draftProposalSections(const CompositionViewModel &model)
{
    const QStringList paragraphs = detail::bufferParagraphTexts(model);
    QList<DraftScopeInference::Section> sections = DraftScopeInference::sections(paragraphs);
    // A draft in which no sections are found is cut into chunks instead, with 600 words as the
    // chunk size, so that the writer still has parts to pick from.
    if (sections.isEmpty())
        sections = DraftScopeInference::chunkSections(paragraphs, sectionChunkWords);
    return sections;
}

QList<std::pair<int, QString>> CompositionMargin::draftProposalParagraphChoices(const CompositionViewModel &model)
{
    // Numbered as the buffer is, the numbering the chosen scope is checked
    // against; the stored records may lag behind the typing.
    QList<std::pair<int, QString>> choices;
    const QStringList paragraphs = detail::bufferParagraphTexts(model);
    // Blank paragraphs are left out but still counted: if the second of three is blank, the
    // choices are numbered 1 and 3.
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const QString content = text::trimmed(paragraphs.at(i));
        if (!content.isEmpty())
            choices.append({int(i + 1), text::truncated(content, paragraphLabelLength)});
    }
    return choices;
}

QList<Paragraph *> CompositionDraftProposal::draftProposalParagraphChoices() const
{
    // The stored records; the card's choices are numbered from the buffer
    // (CompositionMargin::draftProposalParagraphChoices).
    QList<Paragraph *> records;
    for (Paragraph *paragraph : m_model.paragraphs()) {
        if (!text::isBlank(paragraph->content()))
            records.append(paragraph);
    }
    // Stable, so records with the same order index keep the order in which the model lists them.
    std::stable_sort(records.begin(), records.end(),
                     [](const Paragraph *a, const Paragraph *b) { return a->orderIndex() < b->orderIndex(); });
    return records;
}

DraftScope CompositionDraftProposal::paragraphScope(int paragraphNumber) const
{
    const QStringList paragraphs = detail::bufferParagraphTexts(m_model);
    const ParagraphRange range{paragraphNumber, paragraphNumber};
    // Numbers start at 1. One outside the buffer gets a count of 0 instead of being looked up; the
    // span keeps the number, and confirming refuses it when it lies past the end.
    const qsizetype words = paragraphNumber >= 1 && paragraphNumber <= paragraphs.size()
        ? DraftScopeInference::wordCount(paragraphs, range)
        : 0;
    return DraftScope::span(std::nullopt, range, words);
}

DraftScope CompositionDraftProposal::wholePieceScope() const
{
    qsizetype words = 0;
    for (const QString &paragraph : detail::bufferParagraphTexts(m_model))
        words += DocxMarkdown::wordCount(paragraph, false, false);
    return DraftScope::wholePiece(words);
}

bool CompositionMargin::canRedraftWholePiece(const CompositionViewModel &model)
{
    if (!model.services().reviewService)
        return false;
    // Pending review notes lift the word limit.
    if (!model.pendingReviewNotes().isEmpty())
        return true;
    // Counted as the whole-piece scope counts them, so the card never calls a
    // piece of 2,500 words too long (heading and list marks are no words).
    return model.wholePieceScope().words() <= wholePieceWordLimit;
}

bool CompositionMargin::canRedraftByReview(const CompositionViewModel &model)
{
    return !model.isStudentWork() && model.reviewPhase() == CompositionViewModel::ReviewPhase::building() &&
        model.services().reviewService && !model.isEditorBufferBlank();
}

// Builds the tail of the request sentence, so each part starts with a space. Intent "Tighten the
// ending" and note "Keep the joke" give " Aim: Tighten the ending. My note: Keep the joke";
// missing or empty parts add nothing.
QString CompositionMargin::draftProposalAddendum(const std::optional<QString> &intent,
                                                 const std::optional<QString> &note)
{
    QString addendum;
    if (intent && !intent->isEmpty())
        addendum += QStringLiteral(" Aim: ") + *intent + QStringLiteral(".");
    if (note && !note->isEmpty())
        addendum += QStringLiteral(" My note: ") + *note;
    return addendum;
}

void CompositionMargin::confirmDraftProposal(CompositionViewModel &model)
{
    // A copy, because the branches below clear the model's proposal while the scope, intent and
    // note are still in use.
    const std::optional<CompositionViewModel::DraftProposal> proposal = model.draftProposal();
    if (!proposal || model.conversationStreaming() || model.isStudentWork())
        return;
    const QString addendum = draftProposalAddendum(proposal->intent, proposal->note);
    const DraftScope &scope = proposal->scope;
    switch (scope.kind()) {
    case DraftScope::Kind::passage:
        // The passage is sent as text, so it must still stand in the buffer. On a mismatch the
        // proposal stays open for another choice.
        if (!model.editorBuffer().contains(scope.text())) {
            model.setConversationError(QStringLiteral(
                "The highlighted passage has changed since. Highlight it again, or pick another scope."));
            return;
        }
        // The proposal closes once its request is a stored turn.
        if (sendTurn(model, QStringLiteral("Draft a revision of this passage.") + addendum, scope.text(), true,
                     std::nullopt)) {
            cancelIntent(model);
            model.setDraftProposal(std::nullopt);
        }
        return;
    case DraftScope::Kind::span:
        // Only the count is checked: with five paragraphs left, a span from 4 to 6 is refused,
        // while one from 4 to 5 goes through even if their text has changed.
        if (detail::bufferParagraphTexts(model).size() < scope.paragraphs().last) {
            model.setConversationError(
                QStringLiteral("Those paragraphs aren't in the draft anymore. Pick the scope again."));
            return;
        }
        if (sendTurn(model, QStringLiteral("Draft a revision of ") + scope.summary() + QStringLiteral(".") + addendum,
                     std::nullopt, true, scope.paragraphs())) {
            cancelIntent(model);
            model.setDraftProposal(std::nullopt);
        }
        return;
    case DraftScope::Kind::wholePiece: {
        if (!canRedraftWholePiece(model) || !canRedraftByReview(model))
            return;
        // Unlike the two cases above, the proposal closes before the request starts, since no turn
        // is sent whose result could be awaited.
        cancelIntent(model);
        model.setDraftProposal(std::nullopt);
        QStringList parts;
        if (proposal->intent)
            parts.append(*proposal->intent);
        if (proposal->note)
            parts.append(*proposal->note);
        // Intent and note are joined as "intent. note". With neither, the review pass gets no note
        // at all rather than an empty one.
        const std::optional<QString> requestNote =
            parts.isEmpty() ? std::nullopt : std::optional(parts.join(QStringLiteral(". ")));
        if (canRedraftByReview(model))
            model.runReviewPass(requestNote);
        return;
    }
    }
}

void CompositionMargin::dismissDraftProposal(CompositionViewModel &model)
{
    cancelIntent(model);
    model.setDraftProposal(std::nullopt);
}

} // namespace scrivet
