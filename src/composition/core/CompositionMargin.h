#pragma once

#include "composition/text/DraftScope.h"
#include "composition/text/DraftScopeInference.h"
#include "composition/text/ParagraphRange.h"
#include "critique/engine/CritiqueService.h"
#include "model/conversation/RevisionScope.h"
#include "model/critique/Recipient.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <utility>

namespace scrivet {

class CompositionTurn;
class CompositionViewModel;
class CritiqueConfirmation;
class CritiqueFinding;
class CritiqueResult;
class DiscussionQueueItem;
class Project;
class ReviewChange;

// The conversation side of the composition room that the view model's class
// does not list: the mentor's turn with its full request, applying a proposed
// revision, the critique block for the mentor, the review sheet's questions,
// the discussion queue, the redraft proposal and the inline reading. Each
// function works on the view model it is given through its public fields and
// operations; main thread only. Defined beside the view model's own
// operations of the same concern (CompositionViewModelConversation.cpp,
// …Review.cpp, …Queue.cpp, …Proposal.cpp, …InlineCritique.cpp).
namespace CompositionMargin {

// ---- The mentor's turn ----------------------------------------------------

// FNV-1a 64 of the text trimmed, in lower-case hex: two buffers differing only
// in leading or trailing white space share it.
QString draftFingerprint(const QString &text);
bool canSendConversationMessage(const CompositionViewModel &model);
// The passage under discussion: the newest flagged passage of a writer turn,
// else the rescue target; none unless the buffer still holds it.
std::optional<QString> currentRevisionTarget(const CompositionViewModel &model);
// Stores the writer's turn and starts the mentor's reply. `requestedParagraphs`
// is a redraft range the writer confirmed (1-based). Returns whether the
// writer's turn was stored; nothing is done when it returns false.
bool sendTurn(CompositionViewModel &model, const QString &text, const std::optional<QString> &quotedPassage,
              bool revisionRequested, const std::optional<ParagraphRange> &requestedParagraphs);
// After a failed reply to the newest writer turn: asks for it again, as it
// was first asked. Returns whether a reply was asked for.
bool canRetryReply(const CompositionViewModel &model);
bool retryReply(CompositionViewModel &model);
// The same for the failed reply to the writer turn `writerTurnID`, the
// newest or one the writer has written past (`replyFailures`); the reply to
// an earlier turn answers the conversation up to that turn and is placed
// right after it.
bool canRetryReply(const CompositionViewModel &model, const QUuid &writerTurnID);
bool retryReply(CompositionViewModel &model, const QUuid &writerTurnID);
// The sentences of a question left without its reply, each with "Try
// again": stopped by the writer, cut by leaving the room (told by the room
// that next loads the conversation), and found unanswered at load with no
// reply running and nothing said about it, which only a quit leaves.
inline const QString stoppedReplySentence = QStringLiteral("You stopped this reply.");
inline const QString leftRoomReplySentence = QStringLiteral("The reply was cut off when you left the room.");
inline const QString cutByQuitSentence = QStringLiteral("The reply was cut off when Scrivet closed.");
// The discussion field's send. Returns whether the text was taken: as a
// turn that was stored, or as the open proposal's awaited note. The field
// keeps its text otherwise.
bool sendPendingMessage(CompositionViewModel &model);

// ---- Applying a proposed revision -------------------------------------------

// The question to ask before a scoped revision replaces paragraphs of a
// draft that changed since the revision was written.
struct RevisionQuestion {
    // "The draft changed since this revision was written — replace ¶7–¶8 anyway?"
    QString text;
    QString confirmLabel; // "Replace anyway"
    QString cancelLabel; // "Cancel"
    friend bool operator==(const RevisionQuestion &, const RevisionQuestion &) = default;
};
// Asked when the turn's revision is scoped and the buffer's fingerprint no
// longer matches the one stored with the turn; none otherwise.
std::optional<RevisionQuestion> revisionQuestion(const CompositionViewModel &model, const CompositionTurn &turn);
// Applies the turn's revision. Without `replaceAnyway` a scoped revision on a
// changed draft is not applied (ask revisionQuestion first).
void applyRevision(CompositionViewModel &model, CompositionTurn &turn, bool replaceAnyway);
// The paragraphs with the revision placed by scope; none when it cannot be.
std::optional<QStringList> paragraphsWithScopedRevision(const QString &revision, const RevisionScope &scope,
                                                        const QStringList &paragraphs);
// Why the revision is not a clean replacement of the passage, or none.
std::optional<QString> revisionShapeProblem(const QString &passage, const QString &revision);

// ---- Critique context ------------------------------------------------------

// What the latest reading of the piece said and what the writer did with it,
// for the mentor; none when there is nothing to tell.
std::optional<QString> makeCritiqueContext(const Project &project, const std::optional<QString> &editorText);
bool critiqueIsStale(const CritiqueResult *critique, const std::optional<QString> &currentText);

// ---- Review pass -----------------------------------------------------------

bool isReviewChangeStale(const CompositionViewModel &model, const ReviewChange &change);
// The paragraph now at the change's stored position (for an addition, the one
// it goes after); none outside the draft.
std::optional<QString> currentTextForReviewChange(const CompositionViewModel &model, const ReviewChange &change);
void confirmStaleReviewChange(CompositionViewModel &model, ReviewChange &change);
bool canRunReviewAgain(const CompositionViewModel &model);
// "Scrivet stopped before finishing — 2 changes arrived; you can apply them or run again."
QString reviewIncompleteNotice(qint64 arrived);

// ---- Discussion queue -------------------------------------------------------

// Queues a highlighted passage; returns whether an item was inserted (the
// editor says "Added to Discussion queue" only then).
bool queuePassage(CompositionViewModel &model, const QString &passage, const QString &note);
bool isFindingQueued(const CompositionViewModel &model, const CritiqueFinding &finding);
bool isConfirmationQueued(const CompositionViewModel &model, const CritiqueConfirmation &confirmation);
void clearQueueSelection(CompositionViewModel &model);
// Both send the composed message as a writer turn and take the items out of
// the queue only when the turn was stored. Return whether it was.
bool discussQueueItem(CompositionViewModel &model, DiscussionQueueItem &item);
bool discussSelectedQueueItems(CompositionViewModel &model);
QString queueItemsTogetherMessage(const QList<DiscussionQueueItem *> &items);
void dismissFinding(CompositionViewModel &model, CritiqueFinding &finding);
void dismissConfirmation(CompositionViewModel &model, CritiqueConfirmation &confirmation);

// ---- Redraft proposal -------------------------------------------------------

bool writeWithMeEnabled(const CompositionViewModel &model);
void setWriteWithMe(CompositionViewModel &model, bool on);
bool canStartDraftProposal(const CompositionViewModel &model);
void chooseDraftProposalScope(CompositionViewModel &model, const DraftScope &scope);
std::optional<DraftScope> draftProposalPassageScope(const CompositionViewModel &model);
QList<DraftScopeInference::Section> draftProposalSections(const CompositionViewModel &model);
// "A paragraph" choices: the buffer's non-blank paragraphs as (1-based number,
// label of at most 40 characters and "…"), numbered as scopes are checked.
QList<std::pair<int, QString>> draftProposalParagraphChoices(const CompositionViewModel &model);
bool canRedraftWholePiece(const CompositionViewModel &model);
bool canRedraftByReview(const CompositionViewModel &model);
// " Aim: …." and " My note: …", each only when present and not empty.
QString draftProposalAddendum(const std::optional<QString> &intent, const std::optional<QString> &note);
void confirmDraftProposal(CompositionViewModel &model);
void dismissDraftProposal(CompositionViewModel &model);

// ---- Inline critique ---------------------------------------------------------

CritiqueService::Request inlineCritiqueRequest(const Project &project, const QString &draftBody,
                                               const std::optional<Recipient> &recipient);
// The reader a margin reading is made for.
std::optional<Recipient> inlineCritiqueReader(const Project &project);

// ---- Feedback cards' notes (FeedbackCardNotes.cpp) -------------------------------

// Keep the note typed so far in the record, trimmed (none when nothing is
// left), without saving; setFindingNote and setConfirmationNote store and
// save it once the writer pauses or leaves the field.
void keepFindingNote(CritiqueFinding &finding, const QString &text);
void keepConfirmationNote(CritiqueConfirmation &confirmation, const QString &text);

} // namespace CompositionMargin

} // namespace scrivet
