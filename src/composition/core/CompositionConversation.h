#pragma once

#include "composition/core/CompositionTask.h"
#include "composition/text/ParagraphRange.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

class CompositionTurn;
class CompositionViewModel;
class Project;

// The Composition room's conversation with the mentor in the margin: the
// turns shown, the message being written, the reply while it streams, the
// sentence of the newest one that failed with what "Try again" asks again,
// the failed replies of earlier turns the writer has written past, and the
// last revision applied from a turn, which follows the editor's undo and
// redo.
// Owned by the room's view model, which forwards here and tells its readers
// when a setter reports a change. Main thread only.
class CompositionConversation final {
public:
    // The ask of the mentor's reply that failed, kept for "Try again"
    // (CompositionMargin::retryReply); set with the failure's sentence.
    struct ReplyRetry {
        QUuid writerTurnID;
        bool revisionRequested = false;
        std::optional<ParagraphRange> requestedParagraphs;

        friend bool operator==(const ReplyRetry &, const ReplyRetry &) = default;
    };
    // A failed reply the writer has written past: it stays under its turn
    // with its sentence and "Try again" until that turn is answered.
    struct ReplyFailure {
        ReplyRetry ask;
        QString sentence;

        friend bool operator==(const ReplyFailure &, const ReplyFailure &) = default;
    };

    explicit CompositionConversation(CompositionViewModel &model);
    CompositionConversation(const CompositionConversation &) = delete;
    CompositionConversation &operator=(const CompositionConversation &) = delete;

    // ---- State: each setter returns whether the value changed ----------

    const QList<CompositionTurn *> &conversationTurns() const { return m_conversationTurns; }
    bool setConversationTurns(const QList<CompositionTurn *> &value);
    const QString &pendingConversationMessage() const { return m_pendingConversationMessage; }
    bool setPendingConversationMessage(const QString &value);
    const bool &conversationStreaming() const { return m_conversationStreaming; }
    bool setConversationStreaming(const bool &value);
    const std::optional<QString> &conversationError() const { return m_conversationError; }
    bool setConversationError(const std::optional<QString> &value);
    const std::optional<CompositionTask> &conversationTask() const { return m_conversationTask; }
    bool setConversationTask(const std::optional<CompositionTask> &value);
    const std::optional<ReplyRetry> &replyRetry() const { return m_replyRetry; }
    void setReplyRetry(std::optional<ReplyRetry> retry) { m_replyRetry = std::move(retry); }
    const QList<ReplyFailure> &replyFailures() const { return m_replyFailures; }
    bool setReplyFailures(const QList<ReplyFailure> &value);
    // The failed reply to `writerTurnID`: the newest's, else an earlier one's.
    std::optional<ReplyFailure> replyFailure(const QUuid &writerTurnID) const;

    // ---- Operations ------------------------------------------------------

    // Returns whether the writer's turn was stored.
    bool sendTurn(const QString &text, const std::optional<QString> &quotedPassage,
                  const std::optional<QString> &revisionTarget);
    void sendPendingMessage();
    // The message typed for the piece and prompt shown and not sent yet
    // becomes the pending message.
    void restoreUnsentMessage(const Project &project);
    void applyRevision(CompositionTurn &turn);
    // `turn`'s revision was just applied, turning the buffer from `before`
    // into what it is now: the editor's undo back to `before` makes the
    // revision pending again, and its redo applied again.
    void rememberAppliedRevision(const CompositionTurn &turn, const QString &before);
    // The last applied revision's turn follows the buffer back and forth
    // between the texts before and after it.
    void followAppliedRevision();
    // Cancels the reply being asked for; returns whether one was on its way
    // (its flag and the mentor's thinking are then the caller's to reset).
    bool cancelReply();
    // Cancels the reply as the writer's Stop; the run's ending then knows it
    // was stopped (replyStopped).
    bool stopReply();
    bool replyStopped(const CompositionTask &task) const { return m_stoppedReply == task; }
    // At load: a newest turn of the writer's with no reply after it, none
    // running and none failed shows why it went unanswered, with "Try
    // again": the sentence a reply ended with while no room showed it, else
    // that a quit cut it.
    void showUnansweredQuestion();

private:
    // The last revision applied from the margin and the buffer before and
    // after it.
    struct AppliedRevision {
        QUuid turnID;
        QString before;
        QString after;
    };

    CompositionViewModel &m_model;
    QList<CompositionTurn *> m_conversationTurns;
    QString m_pendingConversationMessage;
    bool m_conversationStreaming = false;
    std::optional<QString> m_conversationError;
    std::optional<ReplyRetry> m_replyRetry;
    QList<ReplyFailure> m_replyFailures;
    std::optional<CompositionTask> m_conversationTask;
    std::optional<CompositionTask> m_stoppedReply;
    std::optional<AppliedRevision> m_appliedRevision;
};

} // namespace scrivet
