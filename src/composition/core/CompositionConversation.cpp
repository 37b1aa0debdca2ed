/*
 * Runs the exchange with the mentor: it stores the writer's message, streams a reply and places a
 * proposed revision into the draft. A send or a retry ends in askForReply, which builds the
 * request from the buffer, the conversation and the critique and shares one ReplyRun between the
 * stream's two handlers. The first gathers what arrives; the second stores the mentor's turn by
 * piece and prompt id, so the view model may be gone by then. Applying a revision later relies on
 * the scope, passage and draft fingerprint stored with that turn. Commits can change the open
 * project, so it is fetched again after them.
 */
#include "composition/core/CompositionConversation.h"

#include "composition/core/CompositionMargin.h"
#include "composition/core/CompositionMargin_p.h"
#include "composition/core/CompositionObserved_p.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/CompositionViewModel_p.h"
#include "composition/core/StoppedReplies.h"

#include "composition/services/CompositionConversationService.h"
#include "composition/services/CompositionConversing.h"
#include "core/Logging.h"
#include "core/Text.h"
#include "design/core/DateWording.h"
#include "llm/LLMError.h"
#include "model/conversation/CompositionTurn.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/critique/FindingCategory.h"
#include "model/critique/ParagraphCitations.h"
#include "model/project/AuthorshipLedger.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "voice/engine/SentenceSplit.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/PieceModelWork.h"
#include "workspace/UnsentMessages.h"
#include "workspace/WorkspaceStore.h"

#include <QLoggingCategory>
#include <algorithm>

// The mentor's turn in the margin: sending the writer's message with the
// whole request, storing both turns, applying a proposed revision and the
// critique block the mentor is told.
namespace scrivet {

namespace {

Q_LOGGING_CATEGORY(lcConversation, "scrivet.composition.conversation")

const QString cutOffSentence = QStringLiteral(
    "The suggested revision was cut off before it finished \u2014 ask again for it, or for a smaller piece.");
// A reply whose stream ended before its stop: what arrived is kept.
const QString brokenOffSentence = LLMError::streamProtocol(QString()).description();
const QString unplacedParagraphs = QStringLiteral("Couldn't place that revision \u2014 the paragraphs it names aren't "
                                                  "in the draft anymore. You can copy it in by hand.");
const QString noPlace =
    QStringLiteral("This revision doesn't say which part of the draft it replaces, so I can't place it. Copy what you "
                   "want from it, or highlight the passage and ask again.");
const QString passageGone = QStringLiteral(
    "Couldn't place that revision \u2014 the passage has changed since it was written. You can copy it in by hand.");
// Both ways of applying a revision, by paragraph numbers and by passage, hand this name over with
// their undoable edit.
const QString applyRevisionName = QStringLiteral("Apply Revision");

bool isWriter(const CompositionTurn &turn)
{
    // The speaker is stored as text. Whatever is not exactly "writer" is treated as the mentor by
    // the callers, so a new kind of speaker would need changes in requestTurn and in the searches
    // for the last mentor turn.
    return turn.speakerRaw() == QStringLiteral("writer");
}

CompositionConversing::Request::Turn requestTurn(const CompositionTurn &turn, const QString &buffer)
{
    const std::optional<QString> excerpt = turn.quotedExcerpt();
    // The last value tells the mentor that the quoted passage is gone: it is true when the turn
    // has a quote that the buffer no longer contains word for word. A quote "the old mill" against
    // a buffer that now says "the mill" gives true; a turn without a quote gives false.
    return {turn.id(), isWriter(turn) ? InterviewSpeaker::writer : InterviewSpeaker::mentor, turn.text(), excerpt,
            excerpt.has_value() && !buffer.contains(*excerpt)};
}

void setPresence(CompositionViewModel &model, MentorPresenceMode mode)
{
    // The presence controller is optional. Without one the conversation runs the same and the mode
    // is not shown.
    if (MentorPresenceController *presence = model.presenceController())
        presence->setMode(mode);
}

// The state of one reply as it arrives.
struct ReplyRun {
    // Fixed when the reply is asked for. The reply is stored here even if the writer has since
    // opened another piece or prompt.
    PieceScope scope;
    // Fingerprint of the buffer the mentor was sent, not of the buffer when the reply ends. It
    // goes onto the stored turn, where a later difference means the draft has moved on.
    QString fingerprint;
    // Copied from the request, so it is empty for a student piece even when the writer's ask named
    // paragraphs.
    std::optional<ParagraphRange> requestedParagraphs;
    std::optional<QString> revisionTarget;
    // Each partial replaces this text instead of adding to it, so it holds the latest reply text
    // that arrived. The revision below is gathered in the same way.
    std::optional<QString> reply;
    std::optional<QString> revision;
    std::optional<RevisionScope> revisionScope;
    // The revision was cut off, while the flag below says the reply itself was. When both are set,
    // the sentence about the revision is the one shown.
    bool cutOff = false;
    bool replyCutOff = false;
    // Set once the stream is being followed. The end handler dereferences it to ask about
    // cancelling and to compare it with the model's task, so it has to be filled before that
    // handler runs.
    std::optional<CompositionTask> task;
    CompositionViewModel::ReplyRetry ask;
    // Asked again for a question the writer has written past: the reply is
    // placed right after it.
    bool answersEarlierTurn = false;
};

using ReplyFailure = CompositionViewModel::ReplyFailure;

QString replyWorkKind(const PieceScope &scope)
{
    // The key under which a running reply and its leftover notice are filed. It includes the
    // prompt, so two prompts of one piece don't take each other's notices. The same key has to be
    // used to follow the stream, to leave a notice and to take it.
    return pieceWorkKind(detail::conversationReplyWork, scope.promptID);
}

bool isTurn(const CompositionTurn *turn, const QUuid &id)
{
    return turn->id() == id;
}

// The order index right after the turn `questionID`, the turns after it
// moved one on; the next free index when the question is gone.
qint64 orderIndexAfter(Project &project, const QUuid &questionID)
{
    const QList<CompositionTurn *> turns = project.compositionTurns();
    const auto question =
        std::find_if(turns.cbegin(), turns.cend(), [&](const CompositionTurn *t) { return isTurn(t, questionID); });
    // The question can be gone by the time its reply ends. The reply then goes to the end of the
    // conversation instead of being lost.
    if (question == turns.cend())
        return CompositionTurn::nextOrderIndex(project);
    // Makes room for one turn. With the question at 4 and later turns at 5 and 6, those move to 6
    // and 7 and the reply gets 5. The shift covers the project's turns whatever their prompt,
    // since the indexes are not counted per prompt here.
    const qint64 after = (*question)->orderIndex() + 1;
    for (CompositionTurn *turn : turns) {
        if (turn->orderIndex() >= after)
            turn->orderIndex.set(turn->orderIndex() + 1);
    }
    return after;
}

// A reply asked for `asked`: its own failure goes, and the newest failure,
// when it belongs to another turn, stays under that turn.
void keepFailuresWrittenPast(CompositionViewModel &model, const QUuid &asked)
{
    QList<ReplyFailure> failures = model.replyFailures();
    failures.removeIf([&](const ReplyFailure &failure) { return failure.ask.writerTurnID == asked; });
    // Reads the model's current retry and sentence, so this has to run before askForReply clears
    // them. A retry whose sentence is no longer set is not carried into the list.
    const std::optional<CompositionViewModel::ReplyRetry> &newest = model.replyRetry();
    if (newest && model.conversationError() && newest->writerTurnID != asked)
        failures.append({*newest, *model.conversationError()});
    model.setReplyFailures(failures);
}

// Shows a reply that ended without an answer: under the conversation when it
// answers the newest turn and no newer reply runs, else under its own turn.
void showFailure(CompositionViewModel &model, const CompositionViewModel::ReplyRetry &ask, const QString &sentence,
                 bool own)
{
    const QList<CompositionTurn *> &turns = model.conversationTurns();
    // The place under the conversation belongs to the newest question. If the writer has sent
    // another message meanwhile, or a newer reply is running, using it would put this failure
    // under the wrong turn.
    if (own && !turns.isEmpty() && isTurn(turns.last(), ask.writerTurnID)) {
        model.setReplyRetry(ask);
        model.setConversationError(sentence);
        return;
    }
    // An earlier failure of the same question is dropped first, so that a second failed try
    // replaces the sentence instead of listing the turn twice.
    QList<ReplyFailure> failures = model.replyFailures();
    failures.removeIf([&](const ReplyFailure &failure) { return failure.ask.writerTurnID == ask.writerTurnID; });
    failures.append({ask, sentence});
    model.setReplyFailures(failures);
}

void finishConversationTurn(CompositionViewModel &model, const ReplyRun &run)
{
    // A newer send may own the flag by now; only this run's own ending resets it.
    if (run.task && model.conversationTask() && *model.conversationTask() != *run.task)
        return;
    // Also reached when the model holds no task, as can happen after a cancel. Clearing the state
    // again then changes nothing.
    model.setConversationStreaming(false);
    model.setConversationTask(std::nullopt);
    setPresence(model, MentorPresenceMode::listening);
}

// Stores the reply as the mentor's turn of the piece and prompt it was asked
// from, fetched again by id; none when nothing arrived or they are gone.
CompositionTurn *storeMentorTurn(store::Context &context, const Clock &clock, const ReplyRun &run)
{
    if (!run.reply || run.reply->isEmpty())
        return nullptr;
    // The piece or prompt may have been deleted while the reply streamed, so no pointer from the
    // time of asking is used. The ids are looked up again and the reply is dropped when they lead
    // nowhere.
    const std::optional<PieceScope::Records> records = run.scope.resolve(context);
    if (!records)
        return nullptr;
    Project &project = *records->project;
    // The usual reply takes the next free index. A reply to an earlier question takes the index
    // right after it, which also renumbers the turns that follow.
    const qint64 orderIndex = run.answersEarlierTurn ? orderIndexAfter(project, run.ask.writerTurnID)
                                                     : CompositionTurn::nextOrderIndex(project);
    auto *turn = context.insert(std::make_unique<CompositionTurn>(QStringLiteral("mentor"), *run.reply, orderIndex,
                                                                  run.scope.promptID, std::nullopt, false, clock));
    turn->project.set(&project);
    turn->draftFingerprint.set(run.fingerprint);
    // A student piece never gets a revision, whatever its type was at the start.
    if (run.revision && !run.revision->isEmpty() && !isStudentKind(project.writingType())) {
        // The place is chosen from the most exact source down: the scope the reply itself named,
        // then the paragraphs the writer asked about, then the quoted passage. If none of them is
        // there, the revision is still stored, but applying it ends in the sentence that it names
        // no place.
        turn->proposedRevision.set(*run.revision);
        if (run.revisionScope) {
            turn->setRevisionScope(*run.revisionScope);
        } else if (run.requestedParagraphs) {
            const ParagraphRange range = *run.requestedParagraphs;
            // Written in the text form that RevisionScope::fromStoredText is later given:
            // paragraph 3 alone becomes "3", paragraphs 3 to 5 become "3-5".
            turn->revisionScopeRaw.set(
                range.first == range.last
                    ? QString::number(range.first)
                    : QStringLiteral("%1-%2").arg(QString::number(range.first), QString::number(range.last)));
        } else {
            turn->quotedExcerpt.set(run.revisionTarget);
        }
    }
    // A reply may be long: it is written on a worker, not in a frame. A
    // failed write stays pending for the next save; the quit's last save
    // waits for it.
    context.saveAside();
    return turn;
}

} // namespace

// ---- Shared helpers ---------------------------------------------------------

namespace detail {

Project *activeProjectOf(const CompositionViewModel &model)
{
    return model.workspace() ? model.workspace()->activeProject() : nullptr;
}

std::optional<PieceScope> openScope(const CompositionViewModel &model)
{
    Project *project = activeProjectOf(model);
    if (!project)
        return std::nullopt;
    return PieceScope{project->id(), model.activePromptID()};
}

bool isShowing(const CompositionViewModel &model, const PieceScope &scope)
{
    // With no piece open, openScope gives none, which doesn't equal a scope, so the answer is
    // false.
    return openScope(model) == scope;
}

void saveOrLog(store::Context &context, const char *what)
{
    // A failed save does not stop the caller: it is logged with the store's detail, or with an
    // empty one when the store gives no error, and the conversation goes on.
    if (context.save())
        return;
    qCWarning(lcConversation).noquote() << QStringLiteral("%1 not saved: %2")
                                               .arg(QString::fromLatin1(what),
                                                    context.lastSaveError() ? context.lastSaveError()->detail()
                                                                            : QString());
}

QStringList ledgerSentences(const QString &text)
{
    // Passed to the authorship ledger as its way to cut text into sentences. The splitter's result
    // holds more than the sentences; the rest is not needed here.
    return splitIntoSentences(text).sentences;
}

QStringList bufferParagraphTexts(const CompositionViewModel &model)
{
    // Splits the buffer with the same function that splits a revision, so the numbers in a scope
    // and the pieces put in their place are counted by one rule.
    return text::splitIntoParagraphs(model.editorBuffer());
}

} // namespace detail

// ---- The mentor's turn --------------------------------------------------------

namespace {
void askForReply(CompositionViewModel &model, Project &piece, const PieceScope &scope,
                 CompositionViewModel::ReplyRetry ask);
} // namespace

QString CompositionMargin::draftFingerprint(const QString &text)
{
    // Surrounding whitespace is trimmed first, so a newline added at the end does not count as a
    // change: "Hello" and "Hello\n" give the same value. A change inside the text, even of one
    // space, gives another. The hash serves to notice edits, not to protect the text.
    return text::fnv1a64Hex(text::trimmed(text).toUtf8());
}

bool CompositionMargin::canSendConversationMessage(const CompositionViewModel &model)
{
    // This also governs a message that will become a proposal's note, so a note can't be sent
    // while a reply streams or without a conversation service.
    return !model.conversationStreaming() && model.services().conversationService &&
        !text::isBlank(model.pendingConversationMessage());
}

std::optional<QString> CompositionMargin::currentRevisionTarget(const CompositionViewModel &model)
{
    std::optional<QString> target;
    const QList<CompositionTurn *> &turns = model.conversationTurns();
    // Searches from the newest turn back and stops at the first writer's turn with a quote. The
    // rescue target is used just when no such turn exists.
    for (auto it = turns.crbegin(); it != turns.crend(); ++it) {
        if (isWriter(**it) && (*it)->quotedExcerpt()) {
            target = (*it)->quotedExcerpt();
            break;
        }
    }
    if (!target)
        target = model.rescueRevisionTarget();
    // If the chosen passage is no longer in the buffer the answer is none; older quotes are not
    // tried. With quotes A and then B in the conversation and B edited away, A is not offered,
    // because the talk has moved on to B.
    if (!target || !model.editorBuffer().contains(*target))
        return std::nullopt;
    return target;
}

bool CompositionMargin::sendTurn(CompositionViewModel &model, const QString &text,
                                 const std::optional<QString> &quotedPassage, bool revisionRequested,
                                 const std::optional<ParagraphRange> &requestedParagraphs)
{
    const std::shared_ptr<CompositionConversing> service = model.services().conversationService;
    Project *project = detail::activeProjectOf(model);
    // Refused before anything is stored or committed. The caller learns it from the false result
    // and can keep the writer's text.
    if (model.conversationStreaming() || !project || !service)
        return false;
    WorkspaceStore *workspace = model.workspace();
    model.setAmbientChannelOpen(true);
    model.commitEditorBuffer();
    // The commit may have moved the workspace on; the turn goes to what is open now.
    project = detail::activeProjectOf(model);
    if (!project)
        return false;
    // Taken after the commit, from the project fetched again, so that the turn and its reply share
    // the piece and prompt that are open now.
    const PieceScope scope{project->id(), model.activePromptID()};

    auto *writerTurn = model.modelContext().insert(
        std::make_unique<CompositionTurn>(QStringLiteral("writer"), text, CompositionTurn::nextOrderIndex(*project),
                                          scope.promptID, quotedPassage, false, workspace->clock()));
    writerTurn->project.set(project);
    // The question is saved before the reply is asked for. If the app quits while the mentor
    // answers, showUnansweredQuestion can find it as the last turn and offer another try.
    detail::saveOrLog(model.modelContext(), "the writer's turn");
    QList<CompositionTurn *> turns = model.conversationTurns();
    turns.append(writerTurn);
    model.setConversationTurns(turns);
    // The turn's id ties the ask to its question. Failures, retries and remembered stops are all
    // looked up by it.
    askForReply(model, *project, scope, {writerTurn->id(), revisionRequested, requestedParagraphs});
    return true;
}

bool CompositionMargin::canRetryReply(const CompositionViewModel &model)
{
    const std::optional<CompositionViewModel::ReplyRetry> &retry = model.replyRetry();
    const QList<CompositionTurn *> &turns = model.conversationTurns();
    // The failure must still be on show and must belong to the last turn. Once the writer has
    // written past it, it is found through the list of failures in the overload that takes a
    // turn's id.
    return retry && !model.conversationStreaming() && model.services().conversationService &&
        model.conversationError() && !turns.isEmpty() && turns.last()->id() == retry->writerTurnID &&
        detail::activeProjectOf(model);
}

bool CompositionMargin::retryReply(CompositionViewModel &model)
{
    if (!canRetryReply(model))
        return false;
    Project &project = *detail::activeProjectOf(model);
    askForReply(model, project, PieceScope{project.id(), model.activePromptID()}, *model.replyRetry());
    return true;
}

bool CompositionMargin::canRetryReply(const CompositionViewModel &model, const QUuid &writerTurnID)
{
    // The newest failure is held apart from the listed ones, so it is tried first. For a listed
    // one the question must also still be among the shown turns, since askForReply cuts the
    // conversation at it.
    if (canRetryReply(model) && model.replyRetry()->writerTurnID == writerTurnID)
        return true;
    const QList<ReplyFailure> &failures = model.replyFailures();
    const QList<CompositionTurn *> &turns = model.conversationTurns();
    return !model.conversationStreaming() && model.services().conversationService && detail::activeProjectOf(model) &&
        std::any_of(failures.cbegin(), failures.cend(),
                    [&](const ReplyFailure &failure) { return failure.ask.writerTurnID == writerTurnID; }) &&
        std::any_of(turns.cbegin(), turns.cend(), [&](const CompositionTurn *t) { return isTurn(t, writerTurnID); });
}

bool CompositionMargin::retryReply(CompositionViewModel &model, const QUuid &writerTurnID)
{
    if (!canRetryReply(model, writerTurnID))
        return false;
    Project &project = *detail::activeProjectOf(model);
    // The check above passes when the turn has the newest failure with its sentence or a listed
    // one. replyFailure looks in the same two places, so it has a value here.
    askForReply(model, project, PieceScope{project.id(), model.activePromptID()},
                model.replyFailure(writerTurnID)->ask);
    return true;
}

namespace {

// Asks the mentor for a reply to the conversation as it stands, whose newest
// turn is the writer's, or as it stood at the earlier question `ask` names.
// The ask is a copy: the model's own, which this clears, may be given.
void askForReply(CompositionViewModel &model, Project &piece, const PieceScope &scope,
                 CompositionViewModel::ReplyRetry ask)
{
    const std::shared_ptr<CompositionConversing> service = model.services().conversationService;
    WorkspaceStore *workspace = model.workspace();
    Project *project = &piece;
    const bool revisionRequested = ask.revisionRequested;
    const std::optional<ParagraphRange> &requestedParagraphs = ask.requestedParagraphs;
    // A question the writer has written past is answered from the
    // conversation as it stood at that question.
    const QList<CompositionTurn *> &shown = model.conversationTurns();
    const auto question = std::find_if(shown.cbegin(), shown.cend(),
                                       [&](const CompositionTurn *t) { return isTurn(t, ask.writerTurnID); });
    // True when the question was found and is not the last turn. A question that isn't in the list
    // counts as the newest, and the whole conversation is sent.
    const bool answersEarlierTurn = question != shown.cend() && question + 1 != shown.cend();
    // For shown turns A, B, C, D and a question at B, the position is 1 and first(2) keeps A and
    // B. The mentor then doesn't see what was said after the question it is answering.
    const QList<CompositionTurn *> turns =
        answersEarlierTurn ? shown.first(question - shown.cbegin() + 1) : QList<CompositionTurn *>(shown);
    // Has to come before the retry and error are cleared below, since it moves the newest failure
    // of another turn into the list from those two fields.
    keepFailuresWrittenPast(model, ask.writerTurnID);
    // What a reply cut while no room showed it left to say is said by now.
    workspace->pieceWork().takeNotice(scope.projectID, replyWorkKind(scope));
    StoppedReplies::forget(workspace->preferences(), ask.writerTurnID);
    model.setReplyRetry(std::nullopt);
    model.setConversationStreaming(true);
    model.setConversationError(std::nullopt);
    setPresence(model, MentorPresenceMode::thinking);

    const QString buffer = model.editorBuffer();
    const QString fingerprint = CompositionMargin::draftFingerprint(buffer);
    const CompositionTurn *lastMentor = nullptr;
    // Looks for the newest mentor turn among the turns being sent, not among those shown. For an
    // earlier question the draft is thus compared with the reply that came before that question.
    for (auto it = turns.crbegin(); it != turns.crend(); ++it) {
        if (!isWriter(**it)) {
            lastMentor = *it;
            break;
        }
    }
    // Without a mentor turn, or with one that has no fingerprint, there is nothing to compare and
    // the draft is reported as unchanged.
    const bool changed = lastMentor && lastMentor->draftFingerprint() && *lastMentor->draftFingerprint() != fingerprint;

    const WritingType type = project->writingType();
    const bool student = isStudentKind(type);
    CompositionConversing::Request request;
    request.writerProfile = project->seedText();
    request.writingType = type;
    for (const CompositionTurn *turn : turns)
        request.priorTurns.push_back(requestTurn(*turn, buffer));
    for (const auto &[index, content] : model.bufferParagraphs())
        request.draftParagraphs.push_back({index, content});
    request.draftChangedSinceLastReply = changed;
    // Paragraph numbers and a quoted passage are two ways to name a place. When paragraphs were
    // asked for, no passage is sent, so the reply can't be pulled towards an older quote.
    request.revisionTarget = requestedParagraphs ? std::nullopt : CompositionMargin::currentRevisionTarget(model);
    request.revisionRequested = revisionRequested;
    // A student piece gets neither a paragraph request nor the write-with-me mode. storeMentorTurn
    // checks the kind again at the end, because the type may change while the reply streams.
    request.requestedParagraphs = student ? std::nullopt : requestedParagraphs;
    request.writeWithMe = !student && project->writeWithMe();
    request.critiqueContext = CompositionMargin::makeCritiqueContext(*project, buffer);
    request.voiceBrief = workspace ? workspace->voiceBriefText(project->mode()) : std::nullopt;
    request.academic = CompositionConversationService::academicContext(*project);

    // Shared by this function and both handlers, which run after it has returned. What one handler
    // gathers, the other reads at the end.
    auto run = std::make_shared<ReplyRun>();
    run->scope = scope;
    run->fingerprint = fingerprint;
    run->requestedParagraphs = request.requestedParagraphs;
    run->revisionTarget = request.revisionTarget;
    run->ask = ask;
    run->answersEarlierTurn = answersEarlierTurn;
    // The reply belongs to the piece and prompt it was asked from: the
    // workspace's piece work follows it, so what arrived is stored there even
    // when the room has gone by the time the stream ends.
    QPointer<CompositionViewModel> self(&model);
    // The end handler also captures the service, which keeps it alive for as long as that handler
    // exists, even if the model that supplied it is gone.
    run->task = detail::followPieceStream(
        workspace->pieceWork(), scope.projectID, pieceWorkKind(detail::conversationReplyWork, scope.promptID),
        service->streamReply(request),
        [run](std::vector<CompositionReplyPartial> partials) {
            // Partials come in batches and are applied in their order, so the last text of a kind
            // in a batch wins.
            for (const CompositionReplyPartial &partial : partials) {
                if (const auto *reply = std::get_if<CompositionReplyPartial::Reply>(&partial.value))
                    run->reply = reply->text;
                else if (const auto *revision = std::get_if<CompositionReplyPartial::Revision>(&partial.value))
                    run->revision = revision->text;
                else if (const auto *place = std::get_if<CompositionReplyPartial::Scope>(&partial.value))
                    run->revisionScope = place->scope;
                else if (std::holds_alternative<CompositionReplyPartial::RevisionCutOff>(partial.value))
                    run->cutOff = true;
                else if (std::holds_alternative<CompositionReplyPartial::ReplyCutOff>(partial.value))
                    run->replyCutOff = true;
            }
        },
        [self, run, service, workspace](std::optional<LLMError> error) {
            // After an error nothing is stored, even if text had arrived. Without an error, text
            // that arrived before a stop is kept as the mentor's turn.
            CompositionTurn *turn =
                error ? nullptr : storeMentorTurn(workspace->modelContext(), workspace->clock(), *run);
            const bool stopped = self && self->replyStopped(*run->task);
            // A question left without its answer says why, with "Try again".
            std::optional<QString> unanswered;
            // Three endings lead here: an error gives its own sentence; a cancel with nothing
            // stored says whether the writer stopped the reply or left the room; a stream that
            // ended by itself without a stored turn leaves this empty and shows no failure.
            if (error)
                unanswered = userMessageForLLMError(*error);
            else if (!turn && run->task->isCancelled())
                unanswered =
                    stopped ? CompositionMargin::stoppedReplySentence : CompositionMargin::leftRoomReplySentence;
            // Kept past this run: a room shown later says it was stopped.
            if (!error && !turn && stopped)
                StoppedReplies::remember(workspace->preferences(), run->ask.writerTurnID);
            // Asked at the end and not at the start, since the writer may have opened another
            // piece or prompt while the reply streamed.
            const bool showing = self && detail::isShowing(*self, run->scope);
            // A failure is shown directly when its room is open and it came from an error or a
            // stop. Otherwise the sentence waits with the piece, which includes a reply cancelled
            // for another reason while the same piece and prompt are open.
            if (unanswered && !(showing && (error || stopped))) {
                // No room shows it now: the room that next loads the
                // conversation tells it.
                workspace->pieceWork().leaveNotice(run->scope.projectID, replyWorkKind(run->scope), *unanswered);
            }
            if (!self)
                return;
            // Decided before finishConversationTurn clears the task. A run that a newer one has
            // replaced may still store its reply, but must not overwrite the newer run's sentence
            // or streaming state.
            const bool own = !self->conversationTask() || *self->conversationTask() == *run->task;
            if (unanswered && showing && (error || stopped))
                showFailure(*self, run->ask, *unanswered, own);
            else if (!error && !stopped && (run->cutOff || run->replyCutOff) && own && showing)
                self->setConversationError(run->cutOff ? cutOffSentence : brokenOffSentence);
            // A turn stored for a piece that isn't on show is not added here, or it would appear
            // in another piece's conversation.
            if (turn && showing) {
                QList<CompositionTurn *> turns = self->conversationTurns();
                turns.append(turn);
                // A reply to the newest question belongs at the end already. One to an earlier
                // question was given an index in the middle, so the list is put in index order to
                // match the store.
                if (run->answersEarlierTurn)
                    detail::stableSortBy(turns, [](const CompositionTurn *t) { return t->orderIndex(); });
                self->setConversationTurns(turns);
            }
            finishConversationTurn(*self, *run);
        });
    // Published so that the end handler can tell whether this run is still the model's current
    // one, and so that cancelReply has a task to cancel.
    model.setConversationTask(run->task);
}

} // namespace

bool CompositionMargin::sendPendingMessage(CompositionViewModel &model)
{
    if (!canSendConversationMessage(model))
        return false;
    const QString text = text::trimmed(model.pendingConversationMessage());
    // While a draft proposal waits for the writer's note, the message becomes that note. No turn
    // is stored and no reply is asked for.
    if (std::optional<CompositionViewModel::DraftProposal> proposal = model.draftProposal();
        proposal && proposal->awaitingNote) {
        proposal->note = text;
        proposal->awaitingNote = false;
        model.setDraftProposal(proposal);
        model.setPendingConversationMessage(QString());
        return true;
    }
    if (!sendTurn(model, text, std::nullopt, false, std::nullopt))
        return false;
    // Cleared after a successful send. When sendTurn refuses, the text stays in the field and in
    // the kept unsent messages.
    model.setPendingConversationMessage(QString());
    return true;
}

CompositionConversation::CompositionConversation(CompositionViewModel &model) : m_model(model)
{
}

bool CompositionConversation::setConversationTurns(const QList<CompositionTurn *> &value)
{
    return detail::assignChanged(m_conversationTurns, value);
}

bool CompositionConversation::setPendingConversationMessage(const QString &value)
{
    // An unchanged text stops here, so the kept copy is written just when the message changes. An
    // emptied field is passed on too, so a message that was sent does not come back later.
    if (!detail::assignChanged(m_pendingConversationMessage, value))
        return false;
    // Kept under the piece and prompt shown, outside the room, so that
    // leaving, another prompt or a relaunch finds it again.
    if (WorkspaceStore *workspace = m_model.workspace(); workspace && workspace->activeProject())
        workspace->unsentMessages().setText(UnsentMessages::Field::compositionMessage, workspace->activeProject()->id(),
                                            m_model.activePromptID(), value);
    return true;
}

void CompositionConversation::restoreUnsentMessage(const Project &project)
{
    // Goes through the model's setter and not straight to the field, so that readers of the model
    // are told. The text is looked up for the given project but for the prompt that is active now,
    // so the prompt has to be set first.
    if (WorkspaceStore *workspace = m_model.workspace())
        m_model.setPendingConversationMessage(workspace->unsentMessages().text(
            UnsentMessages::Field::compositionMessage, project.id(), m_model.activePromptID()));
}

bool CompositionConversation::setConversationStreaming(const bool &value)
{
    return detail::assignChanged(m_conversationStreaming, value);
}

bool CompositionConversation::setConversationError(const std::optional<QString> &value)
{
    return detail::assignChanged(m_conversationError, value);
}

bool CompositionConversation::setConversationTask(const std::optional<CompositionTask> &value)
{
    return detail::assignChanged(m_conversationTask, value);
}

bool CompositionConversation::setReplyFailures(const QList<ReplyFailure> &value)
{
    return detail::assignChanged(m_replyFailures, value);
}

std::optional<CompositionConversation::ReplyFailure>
CompositionConversation::replyFailure(const QUuid &writerTurnID) const
{
    // The newest failure is held in two fields, and both must be set for it to count. A retry
    // whose sentence was dismissed is not a failure to show, and the list is searched instead.
    if (m_replyRetry && m_conversationError && m_replyRetry->writerTurnID == writerTurnID)
        return ReplyFailure{*m_replyRetry, *m_conversationError};
    const auto listed =
        std::find_if(m_replyFailures.cbegin(), m_replyFailures.cend(),
                     [&](const ReplyFailure &failure) { return failure.ask.writerTurnID == writerTurnID; });
    if (listed == m_replyFailures.cend())
        return std::nullopt;
    return *listed;
}

bool CompositionConversation::sendTurn(const QString &text, const std::optional<QString> &quotedPassage,
                                       const std::optional<QString> &revisionTarget)
{
    // A revision target asks for a revision of that passage; it is the
    // flagged passage unless another was given.
    return CompositionMargin::sendTurn(m_model, text, quotedPassage ? quotedPassage : revisionTarget,
                                       revisionTarget.has_value(), std::nullopt);
}

void CompositionConversation::sendPendingMessage()
{
    CompositionMargin::sendPendingMessage(m_model);
}

bool CompositionConversation::cancelReply()
{
    // Read before the cancel, which is handed the task field itself. The result tells the caller
    // whether a reply was under way.
    const bool replying = m_conversationTask.has_value() || m_conversationStreaming;
    m_model.cancelTask(m_conversationTask, CompositionViewModel::Field::conversationTask);
    return replying;
}

bool CompositionConversation::stopReply()
{
    if (!m_conversationStreaming || !m_conversationTask)
        return false;
    // Remembered before cancelReply, which may empty the field this is copied from. When the run
    // ends, this copy is what tells a stop by the writer from a cancel caused by leaving.
    m_stoppedReply = m_conversationTask;
    cancelReply();
    // The run's own ending comes on a later turn of the event loop; the
    // field is the writer's again now.
    m_model.setConversationStreaming(false);
    setPresence(m_model, MentorPresenceMode::listening);
    return true;
}

void CompositionConversation::showUnansweredQuestion()
{
    WorkspaceStore *workspace = m_model.workspace();
    const std::optional<PieceScope> scope = detail::openScope(m_model);
    // Applies when the conversation ends with a question and no answer. An empty conversation, or
    // one whose last turn is the mentor's, has nothing owed.
    if (m_conversationTurns.isEmpty() || !isWriter(*m_conversationTurns.last()) || !workspace || !scope)
        return;
    const QUuid question = m_conversationTurns.last()->id();
    PieceModelWork &work = workspace->pieceWork();
    // A reply may still be streaming for this piece although the room was left and opened again.
    // Calling it unanswered would be wrong, and a failure already on show keeps its own sentence.
    if (work.isRunning(scope->projectID, replyWorkKind(*scope)) || replyFailure(question))
        return;
    // The most exact reason wins: a notice left by the run that ended, then a remembered stop by
    // the writer. With neither, the run left no trace of how it ended, and the sentence for a
    // reply cut by quitting is used.
    const QString sentence = work.takeNotice(scope->projectID, replyWorkKind(*scope))
                                 .value_or(StoppedReplies::isStopped(workspace->preferences(), question)
                                               ? CompositionMargin::stoppedReplySentence
                                               : CompositionMargin::cutByQuitSentence);
    // The stored turn doesn't carry the details of the first ask to this place, so trying again
    // asks for a plain reply, with no revision requested and no paragraphs named.
    m_model.setReplyRetry(ReplyRetry{question, false, std::nullopt});
    m_model.setConversationError(sentence);
}

void CompositionConversation::rememberAppliedRevision(const CompositionTurn &turn, const QString &before)
{
    // Has to be called after the new text is in the buffer, because the state after the edit is
    // read from there. The caller keeps the text from before the edit and passes it in.
    m_appliedRevision = AppliedRevision{turn.id(), before, m_model.editorBuffer()};
}

void CompositionConversation::followAppliedRevision()
{
    if (!m_appliedRevision)
        return;
    const QString &buffer = m_model.editorBuffer();
    // Undo and redo are recognised by comparing whole texts. A buffer equal to the text before the
    // edit means undone, one equal to the text after means applied; with further edits it is
    // neither, and the turn keeps its state.
    const bool undone = buffer == m_appliedRevision->before;
    if (!undone && buffer != m_appliedRevision->after)
        return;
    const auto shown = std::find_if(m_conversationTurns.cbegin(), m_conversationTurns.cend(),
                                    [&](const CompositionTurn *t) { return t->id() == m_appliedRevision->turnID; });
    // Goes on just when the flag disagrees with the buffer. After an undo the flag is true and
    // undone is true, so it is set to false; after a redo both are false, so it becomes true. A
    // flag that already agrees causes no write and no save.
    if (shown == m_conversationTurns.cend() || (*shown)->revisionApplied() != undone)
        return;
    (*shown)->revisionApplied.set(!undone);
    detail::saveOrLog(m_model.modelContext(), "the revision's state");
}

// ---- Applying a proposed revision ---------------------------------------------

std::optional<QStringList> CompositionMargin::paragraphsWithScopedRevision(const QString &revision,
                                                                           const RevisionScope &scope,
                                                                           const QStringList &paragraphs)
{
    // Gives the draft's paragraphs with the revision in place, or none when the revision is blank
    // or the scope doesn't fit. The list passed in is not changed, so a refusal leaves the draft
    // as it was.
    const QStringList pieces = text::splitIntoParagraphs(revision);
    if (pieces.isEmpty())
        return std::nullopt;
    const qsizetype count = paragraphs.size();
    QStringList result = paragraphs;
    if (scope.kind() == RevisionScope::Kind::insertAfter) {
        // Here the number counts the paragraphs that stay in front: 0 puts the revision before the
        // first paragraph, and the paragraph count puts it at the end. Inserting X, Y after 2 in
        // A, B, C gives A, B, X, Y, C.
        const qint64 n = scope.first();
        if (n < 0 || n > count)
            return std::nullopt;
        for (qsizetype i = 0; i < pieces.size(); ++i)
            result.insert(n + i, pieces.at(i));
        return result;
    }
    const qint64 first = scope.first();
    const qint64 last = scope.last();
    // For a replacement, paragraphs are numbered from 1 and both ends are included, so 0 is
    // refused here although an insertion accepts it.
    if (first < 1 || last > count || first > last)
        return std::nullopt;
    // Replacing 2 to 3 of A, B, C, D with X removes two entries from position 1, leaving A, D, and
    // inserts X at 1: A, X, D. The revision may have more or fewer paragraphs than it replaces.
    result.remove(first - 1, last - first + 1);
    for (qsizetype i = 0; i < pieces.size(); ++i)
        result.insert(first - 1 + i, pieces.at(i));
    return result;
}

std::optional<QString> CompositionMargin::revisionShapeProblem(const QString &passage, const QString &revision)
{
    const QString blankLine = QStringLiteral("\n\n");
    // A blank line would break one paragraph into several, so it is refused unless the passage
    // itself spans paragraphs. This holds even for an empty passage, which skips the length check
    // below.
    if (revision.contains(blankLine) && !passage.contains(blankLine))
        return QStringLiteral("it returned several paragraphs for a single-paragraph passage");
    if (passage.isEmpty())
        return std::nullopt;
    // Line breaks without a blank line suggest a list or verse, which may well be longer than its
    // source. A 40-character passage allows 120 characters of plain text and 400 of such lines;
    // exactly the limit still passes.
    const qsizetype factor = revision.contains(QLatin1Char('\n')) && !revision.contains(blankLine) ? 10 : 3;
    const qsizetype revisionLength = text::graphemeCount(revision);
    const qsizetype passageLength = text::graphemeCount(passage);
    if (revisionLength > factor * passageLength)
        return QStringLiteral("it's %1 characters for a %2-character passage")
            .arg(QString::number(revisionLength), QString::number(passageLength));
    return std::nullopt;
}

std::optional<CompositionMargin::RevisionQuestion>
CompositionMargin::revisionQuestion(const CompositionViewModel &model, const CompositionTurn &turn)
{
    if (!turn.proposedRevision() || turn.revisionApplied() || !turn.draftFingerprint())
        return std::nullopt;
    const std::optional<RevisionScope> scope =
        turn.revisionScopeRaw() ? RevisionScope::fromStoredText(*turn.revisionScopeRaw()) : std::nullopt;
    // A question arises just for a revision placed by paragraph numbers on a changed draft. A
    // passage revision needs none, since its text is searched for when it is applied.
    if (!scope || *turn.draftFingerprint() == draftFingerprint(model.editorBuffer()))
        return std::nullopt;
    QString what;
    // The wording follows the scope: a replacement names its range, an insertion after 0 is told
    // as before the first paragraph, and an insertion after 3 as after the third.
    if (scope->kind() == RevisionScope::Kind::replace) {
        const ParagraphRange range{int(scope->first()), int(scope->last())};
        what = QStringLiteral("replace ") + paragraphRangeLabel(range);
    } else if (scope->first() == 0) {
        what = QStringLiteral("put it before \u00B61");
    } else {
        what = QStringLiteral("put it after \u00B6") + QString::number(scope->first());
    }
    return RevisionQuestion{
        QStringLiteral("The draft changed since this revision was written \u2014 %1 anyway?").arg(what),
        QStringLiteral("Replace anyway"), QStringLiteral("Cancel")};
}

namespace {

void recordMentorSentences(Project &project, const QString &before, const QString &after)
{
    // The ledger is read as a copy, so the new sentences count only once it is set back on the
    // project. For an insertion the text before is empty, as nothing is replaced.
    AuthorshipLedger ledger = project.authorshipLedger();
    ledger.recordNewSentences(before, after, detail::ledgerSentences);
    project.setAuthorshipLedger(ledger);
}

void applyScopedRevision(CompositionViewModel &model, const QString &revision, const RevisionScope &scope,
                         CompositionTurn &turn)
{
    if (!detail::activeProjectOf(model))
        return;
    // Commits the writer's own edits first, so they are in the records before the mentor's text
    // joins the buffer. The commit may change the open project, which is why it is fetched again
    // and checked a second time.
    model.commitEditorBuffer();
    Project *project = detail::activeProjectOf(model);
    if (!project)
        return;
    const QStringList paragraphs = detail::bufferParagraphTexts(model);
    const std::optional<QStringList> placed =
        CompositionMargin::paragraphsWithScopedRevision(revision, scope, paragraphs);
    // Checked before the ledger, the buffer or the turn is touched. A scope that no longer fits
    // leaves all three as they were and says so.
    if (!placed) {
        model.setConversationError(unplacedParagraphs);
        return;
    }
    // Numbers from 1 become positions from 0: a scope of 2 to 4 takes mid(1, 3). The placement
    // above has already refused a range outside the list.
    const QString replaced = scope.kind() == RevisionScope::Kind::replace
        ? paragraphs.mid(scope.first() - 1, scope.last() - scope.first() + 1).join(QStringLiteral("\n\n"))
        : QString();
    recordMentorSentences(*project, replaced, revision);
    const QString before = model.editorBuffer();
    // The whole buffer is built again from its paragraphs with one blank line between them, so
    // other spacing between paragraphs is not kept.
    const QString buffer = placed->join(QStringLiteral("\n\n"));
    // Set before the buffer changes and with exactly the text the buffer is about to get, so that
    // the change can be matched to its name for undo.
    model.setPendingUndoableEdit(CompositionViewModel::UndoableEdit{buffer, applyRevisionName});
    model.setEditorBuffer(buffer);
    model.commitEditorBuffer();
    // Marked as applied after the edit is in the buffer. From then on applyRevision and
    // revisionQuestion turn this revision away until an undo resets the flag.
    turn.revisionApplied.set(true);
    model.rememberAppliedRevision(turn, before);
    model.setConversationError(std::nullopt);
    detail::saveOrLog(model.modelContext(), "the applied revision");
}

void applyPassageRevision(CompositionViewModel &model, const QString &revision, const QString &passage,
                          CompositionTurn &turn)
{
    const QString buffer = model.editorBuffer();
    // Takes the first place where the passage occurs. If the same words stand twice in the draft,
    // the earlier one is replaced.
    const qsizetype start = buffer.indexOf(passage);
    if (start < 0) {
        model.setConversationError(passageGone);
        return;
    }
    // The shape is judged before anything changes. A refused revision leaves the card, the ledger
    // and the buffer as they are, and the sentence tells the writer why.
    if (const std::optional<QString> problem = CompositionMargin::revisionShapeProblem(passage, revision)) {
        model.setConversationError(QStringLiteral("Scrivet's revision isn't shaped like a clean replacement \u2014 ") +
                                   *problem +
                                   QStringLiteral(". The card stayed in place; you can copy what you want from it by "
                                                  "hand."));
        return;
    }
    // Exactly the passage is replaced: extending the target over the lines
    // after it would delete the writer's own following text.
    const QString replaced = buffer.sliced(start, passage.size());
    // Without an open project there is no ledger to write to; the edit of the buffer goes on
    // regardless.
    if (Project *project = detail::activeProjectOf(model))
        recordMentorSentences(*project, replaced, revision);
    QString next;
    // The exact final length: a buffer of 100 with a passage of 10 and a revision of 15 ends at
    // 105, so the appends below need no second allocation.
    next.reserve(buffer.size() - passage.size() + revision.size());
    next.append(QStringView(buffer).first(start))
        .append(revision)
        .append(QStringView(buffer).sliced(start + passage.size()));
    model.setPendingUndoableEdit(CompositionViewModel::UndoableEdit{next, applyRevisionName});
    model.setEditorBuffer(next);
    // Logs lengths and counts, not the writer's words. A revision that brings in more text than
    // expected shows up as a jump between the two buffer counts.
    qCInfo(lcParagraphDiag).noquote() << QStringLiteral("applyRevisionExpansion targetLen=%1 revisionLen=%2 "
                                                        "revisionParagraphs=%3 bufferBefore=%4 bufferAfter=%5")
                                             .arg(QString::number(text::graphemeCount(passage)),
                                                  QString::number(text::graphemeCount(revision)),
                                                  QString::number(text::splitIntoParagraphs(revision).size()),
                                                  QString::number(model.draftCharacterCount(buffer)),
                                                  QString::number(model.draftCharacterCount(next)));
    model.commitEditorBuffer();
    turn.revisionApplied.set(true);
    model.rememberAppliedRevision(turn, buffer);
    model.setConversationError(std::nullopt);
    detail::saveOrLog(model.modelContext(), "the applied revision");
}

} // namespace

void CompositionMargin::applyRevision(CompositionViewModel &model, CompositionTurn &turn, bool replaceAnyway)
{
    const std::optional<QString> revision = turn.proposedRevision();
    // A revision is placed once. Applying it again after an undo works because
    // followAppliedRevision has reset the flag by then.
    if (!revision || turn.revisionApplied())
        return;
    // Paragraph numbers take priority over a quote. Stored scope text that can't be read counts as
    // no scope, and the quoted passage is tried next.
    if (const std::optional<RevisionScope> scope =
            turn.revisionScopeRaw() ? RevisionScope::fromStoredText(*turn.revisionScopeRaw()) : std::nullopt) {
        // Paragraph numbers name the draft the mentor saw; on a changed draft
        // they may name other paragraphs, so the writer is asked first.
        if (!replaceAnyway && revisionQuestion(model, turn))
            return;
        applyScopedRevision(model, *revision, *scope, turn);
        return;
    }
    if (const std::optional<QString> passage = turn.quotedExcerpt()) {
        applyPassageRevision(model, *revision, *passage, turn);
        return;
    }
    model.setConversationError(noPlace);
}

void CompositionConversation::applyRevision(CompositionTurn &turn)
{
    // Passes no consent to replace. On a changed draft a revision with paragraph numbers therefore
    // does nothing here, and the caller can get the question to ask from revisionQuestion.
    CompositionMargin::applyRevision(m_model, turn, false);
}

// ---- Critique context ------------------------------------------------------------

bool CompositionMargin::critiqueIsStale(const CritiqueResult *critique, const std::optional<QString> &currentText)
{
    // Without a critique, its draft or a current text there is nothing to compare, and the
    // critique is not called stale.
    if (!critique || !currentText || !critique->draft())
        return false;
    // The draft's body is trimmed here but the current text is not, so the caller has to pass it
    // trimmed. Otherwise a trailing newline alone would make the critique stale.
    return text::trimmed(critique->draft()->body()) != *currentText;
}

namespace {

QString categoryName(const QString &raw)
{
    switch (findingCategoryOrStructural(raw)) {
    case FindingCategory::structural: return QStringLiteral("Structural");
    case FindingCategory::argumentative: return QStringLiteral("Argumentative");
    case FindingCategory::tonal: return QStringLiteral("Tonal");
    case FindingCategory::audience: return QStringLiteral("Audience");
    }
    return QStringLiteral("Structural");
}

void appendAdvice(QStringList &lines, const CritiqueFinding &finding)
{
    // Indented by two spaces to stand under the finding's own line. Paragraph citations are
    // rewritten in the critique's text, while the writer's note is passed on word for word.
    if (!finding.recommendation().isEmpty())
        lines.append(QStringLiteral("  Recommendation: ") + writerParagraphCitations(finding.recommendation()));
    if (finding.writerNote() && !finding.writerNote()->isEmpty())
        lines.append(QStringLiteral("  Writer's note: ") + *finding.writerNote());
}

template <typename Record>
QList<Record *> liveByNumber(const QList<Record *> &records)
{
    QList<Record *> live;
    for (Record *record : records) {
        if (!record->dismissedAt())
            live.append(record);
    }
    // Stable, so records that share a number keep the order they were given in and the text sent
    // to the mentor doesn't shuffle between calls.
    std::stable_sort(live.begin(), live.end(),
                     [](const Record *a, const Record *b) { return a->number() < b->number(); });
    return live;
}

} // namespace

std::optional<QString> CompositionMargin::makeCritiqueContext(const Project &project,
                                                              const std::optional<QString> &editorText)
{
    QList<Draft *> drafts = project.liveDrafts();
    std::stable_sort(drafts.begin(), drafts.end(),
                     [](const Draft *a, const Draft *b) { return a->createdAt() > b->createdAt(); });
    const Draft *newest = drafts.isEmpty() ? nullptr : drafts.first();
    // Just the newest live draft is asked for its critique. If it has none, an older draft's
    // critique is not used in its place.
    const CritiqueResult *reading = newest ? newest->latestWholePaperCritique() : nullptr;
    QList<CritiqueFinding *> passageFindings;
    for (CritiqueFinding *finding : project.passageFindings()) {
        if (!finding->dismissedAt())
            passageFindings.append(finding);
    }
    const std::optional<QDateTime> finalDate = project.finalDate();
    // With no critique, no open passage feedback and no final date, the mentor is told nothing
    // about a critique, not even a heading.
    if (!reading && passageFindings.isEmpty() && !finalDate)
        return std::nullopt;

    QStringList lines;
    // Stands first, so that the mentor reads that the piece is finished before it reads the
    // findings, which could otherwise invite new advice.
    if (finalDate) {
        lines.append(QStringLiteral("The writer made this piece final on ") + monthDayYearText(*finalDate) +
                     QStringLiteral(". Don't propose another revision pass or raise new problems unless they ask. If "
                                    "they want to change something, help with exactly that."));
        lines.append(QString());
    }
    // Trimmed once here, which is the form critiqueIsStale expects. The same text is searched for
    // the findings' quotes below.
    const std::optional<QString> current = editorText ? std::optional(text::trimmed(*editorText)) : std::nullopt;

    if (reading) {
        const bool stale = critiqueIsStale(reading, current);
        if (stale) {
            lines.append(QStringLiteral("NOTE: this critique read an earlier version of the draft. The writer has "
                                        "edited since. Judge the current draft; findings marked [no longer in the "
                                        "draft] refer to wording that is gone."));
            lines.append(QString());
        }
        const QString note = writerParagraphCitations(reading->readinessNote().value_or(QString()));
        // A critique without a stored readiness counts as not yet ready. That case adds no line
        // and also leaves the readiness note out.
        switch (reading->readiness().value_or(CritiqueReadiness::notYet)) {
        case CritiqueReadiness::ready:
            lines.append(QStringLiteral("Critique readiness: READY. ") + note);
            lines.append(QStringLiteral("The latest reading found the piece ready to send. Answer what the writer "
                                        "asks; don't propose another pass or new problems unless they ask for one."));
            lines.append(QString());
            break;
        case CritiqueReadiness::close:
            lines.append(QStringLiteral("Critique readiness: CLOSE. ") + note);
            lines.append(
                QStringLiteral("One substantive issue stands between the draft and ready. Keep advice on that issue."));
            lines.append(QString());
            break;
        default: break;
        }
        // The central argument stands in when no recipient simulation is stored. A simulation that
        // is stored but blank is still chosen, and the verdict is then left out.
        const QString verdict = writerParagraphCitations(
            text::trimmed(reading->recipientSimulation().value_or(reading->centralArgument())));
        if (!verdict.isEmpty()) {
            lines.append(QStringLiteral("Holistic critique \u2014 structural verdict:"));
            lines.append(verdict);
        }
        const QList<CritiqueFinding *> findings = liveByNumber(reading->findings());
        if (!findings.isEmpty()) {
            lines.append(QString());
            lines.append(QStringLiteral("Findings (live \u2014 not dismissed):"));
            for (const CritiqueFinding *finding : findings) {
                QString line = QStringLiteral("- [") + categoryName(finding->categoryRaw()) + QStringLiteral("] ") +
                    writerParagraphCitations(finding->summary());
                if (finding->isPinned())
                    line += QStringLiteral(" [pinned by writer]");
                const std::optional<QString> quote = finding->quotedSubstring();
                // Marked just when the critique is stale and the quote can't be found in the
                // current text. The finding stays in the list, so the mentor knows of it without
                // looking for wording that is gone.
                if (stale && quote && !quote->isEmpty() && current && !current->contains(*quote))
                    line += QStringLiteral(" [no longer in the draft]");
                lines.append(line);
                appendAdvice(lines, *finding);
            }
        }
        const QList<CritiqueConfirmation *> confirmations = liveByNumber(reading->confirmations());
        if (!confirmations.isEmpty()) {
            lines.append(QString());
            lines.append(QStringLiteral("Confirmations (what the draft is doing well):"));
            for (const CritiqueConfirmation *confirmation : confirmations) {
                lines.append(QStringLiteral("- ") + writerParagraphCitations(confirmation->summary()) +
                             (confirmation->isPinned() ? QStringLiteral(" [pinned]") : QString()));
                if (confirmation->writerNote() && !confirmation->writerNote()->isEmpty())
                    lines.append(QStringLiteral("  Writer's note: ") + *confirmation->writerNote());
            }
        }
    }
    if (!passageFindings.isEmpty()) {
        // Oldest first, in the order the writer asked for them, whereas the findings of the
        // whole-paper critique above go by number.
        std::stable_sort(
            passageFindings.begin(), passageFindings.end(),
            [](const CritiqueFinding *a, const CritiqueFinding *b) { return a->createdAt() < b->createdAt(); });
        lines.append(QString());
        lines.append(QStringLiteral("Per-passage feedback the writer has requested:"));
        for (const CritiqueFinding *finding : passageFindings) {
            // A finding without a quote shows an empty one. Longer quotes are shortened with a
            // limit of 60, enough to recognise the passage, since the whole draft is sent in the
            // request as well.
            const QString quote = text::truncated(text::trimmed(finding->quotedSubstring().value_or(QString())), 60);
            lines.append(QStringLiteral("- [") + categoryName(finding->categoryRaw()) + QStringLiteral("] on \"") +
                         quote + QStringLiteral("\": ") + writerParagraphCitations(finding->summary()));
            appendAdvice(lines, *finding);
        }
    }
    // Can happen although a critique exists: one that is not yet ready, not stale, without a
    // verdict and with its findings and confirmations dismissed adds no line.
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(QLatin1Char('\n'));
}

} // namespace scrivet
