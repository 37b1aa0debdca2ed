#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace scrivet {

class CompositionTurn;
class CompositionTurnView;
class CompositionViewModel;
class ConversationComposer;
class DiscussionQueueTray;
class DraftProposalCard;
class MentorPresenceController;
class LongText;
class WriteWithMeControl;

namespace detail {
class DiscussionTabActionButton;
class DiscussionTabPresenceRow;
class DiscussionTabTurnColumn;
} // namespace detail

// The margin's discussion with the mentor, top to bottom: the presence row,
// the queue tray while items wait, the conversation (turns with the failed
// replies the writer has written past, the empty state, the redraft
// proposal, the replying row with Stop, the error line with Try again)
// scrolling on its own, and the bottom area with the draft-a-revision
// control, Write with me and the composer. Turn views are kept by the turn's
// id and only added, moved or removed as the list changes; a changed turn
// record refreshes its own view. The tab holds `showingReviewSheet`, which outlives a switch of
// tabs; the review sheet is open only while the tab is shown.
class DiscussionTab final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(
        bool showingReviewSheet READ showingReviewSheet WRITE setShowingReviewSheet NOTIFY showingReviewSheetChanged)

public:
    DiscussionTab(CompositionViewModel &viewModel, MentorPresenceController *presence, QWidget *parent = nullptr);
    ~DiscussionTab() override;

    // Puts the caret in the message field (the sidebar calls it on the next
    // turn of the event loop after an invocation).
    void focusMessageField();

    bool showingReviewSheet() const { return m_showingReviewSheet; }
    void setShowingReviewSheet(bool showing);

    ConversationComposer *composer() const { return m_composer; }
    QScrollArea *conversationArea() const { return m_scroll; }
    const QList<CompositionTurnView *> &turnViews() const { return m_turnViews; }
    CompositionTurnView *turnView(const QUuid &turnID) const { return m_turnViewsByID.value(turnID); }
    // The review sheet open now, if any.
    QWidget *reviewSheet() const { return m_reviewSheet; }
    DiscussionQueueTray *queueTray() const { return m_queueTray; }
    DraftProposalCard *proposalCard() const { return m_proposalCard; }
    WriteWithMeControl *writeWithMe() const { return m_writeWithMe; }

signals:
    // The presence row was clicked; the sidebar runs the invocation.
    void askTheMentorRequested();
    void showingReviewSheetChanged(bool showing);
    // A proposed revision went into the draft, as one edit the editor's undo
    // takes back.
    void revisionApplied();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onChanged(int field);
    void syncTurns();
    CompositionTurnView *makeTurnView(CompositionTurn &turn);
    void applyRevision(const QUuid &turnID);
    // Shows the turn as it stands after an apply, and tells when it went in.
    void followAppliedRevision(const QUuid &turnID);
    void discardRevision(const QUuid &turnID);
    CompositionTurn *turnWithID(const QUuid &turnID) const;
    void refreshTurnRecords(const QList<QUuid> &changedTurnIDs);
    void refreshEmptyState();
    void refreshProposal();
    void refreshReplying();
    void refreshError();
    void refreshTurnFailures();
    void refreshQueue();
    void refreshRevisionControl();
    void scrollToBottomOf(QWidget *item);
    // One selection in the conversation at a time, its moving end in view.
    void watchSelections(QWidget *holder);
    void clearSelectionsBeside(const LongText *block);
    void keepCaretInView(const LongText *block, const QRect &caret);
    void presentReviewSheetIfAsked();
    void askTheMentor();

    CompositionViewModel &m_viewModel;
    QPointer<MentorPresenceController> m_presence;
    detail::DiscussionTabPresenceRow *m_presenceRow;
    QWidget *m_presenceDivider;
    DiscussionQueueTray *m_queueTray;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_column;
    detail::DiscussionTabTurnColumn *m_turnColumn;
    QList<CompositionTurnView *> m_turnViews;
    QHash<QUuid, CompositionTurnView *> m_turnViewsByID;
    QWidget *m_emptyState;
    QWidget *m_proposalSlot;
    DraftProposalCard *m_proposalCard;
    QWidget *m_replying;
    LongText *m_error;
    QAbstractButton *m_retry;
    detail::DiscussionTabActionButton *m_draftButton;
    detail::DiscussionTabActionButton *m_reviewButton;
    QHBoxLayout *m_controlPlace;
    QWidget *m_generatingRow;
    QWidget *m_failureRow;
    QLabel *m_failureMessage;
    QWidget *m_writeWithMeSlot;
    WriteWithMeControl *m_writeWithMe;
    ConversationComposer *m_composer;
    std::optional<QUuid> m_proposalID;
    bool m_wasReviewing = false;
    bool m_showingReviewSheet = false;
    QPointer<QWidget> m_reviewSheet;
};

} // namespace scrivet
