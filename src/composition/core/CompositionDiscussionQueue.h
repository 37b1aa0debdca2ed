#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

namespace scrivet {

class CompositionViewModel;
class CritiqueConfirmation;
class CritiqueFinding;
class DiscussionQueueItem;
class Project;

// The Composition room's discussion queue: passages, findings and
// confirmations set aside to talk over with the mentor, which of them are
// selected to be discussed together, and whether the tray is collapsed; with
// the card actions on findings and confirmations (pins and notes). Owned by
// the room's view model, which forwards here and tells its readers when a
// setter reports a change. Main thread only.
class CompositionDiscussionQueue final {
public:
    explicit CompositionDiscussionQueue(CompositionViewModel &model);
    CompositionDiscussionQueue(const CompositionDiscussionQueue &) = delete;
    CompositionDiscussionQueue &operator=(const CompositionDiscussionQueue &) = delete;

    // ---- State: each setter returns whether the value changed ----------

    const QList<DiscussionQueueItem *> &discussionQueue() const { return m_discussionQueue; }
    bool setDiscussionQueue(const QList<DiscussionQueueItem *> &value);
    const QSet<QUuid> &selectedQueueItemIDs() const { return m_selectedQueueItemIDs; }
    bool setSelectedQueueItemIDs(const QSet<QUuid> &value);
    const bool &queueTrayCollapsed() const { return m_queueTrayCollapsed; }
    bool setQueueTrayCollapsed(const bool &value);

    // ---- Operations ------------------------------------------------------

    // The piece's queue, oldest first; the selection keeps only queued items.
    void reloadDiscussionQueue(const Project &project);
    void addPassageToDiscussion(const QString &passage, const QString &note);
    void toggleFindingInDiscussion(CritiqueFinding &finding);
    void toggleConfirmationInDiscussion(CritiqueConfirmation &confirmation);
    void removeQueueItem(DiscussionQueueItem &item);
    void toggleQueueSelection(const DiscussionQueueItem &item);
    void toggleFindingPin(CritiqueFinding &finding);
    void toggleConfirmationPin(CritiqueConfirmation &confirmation);
    void setFindingNote(CritiqueFinding &finding, const QString &text);
    void setConfirmationNote(CritiqueConfirmation &confirmation, const QString &text);
    // "[Category · ¶ 3] Summary": the item's line in the queue and in the
    // message that brings it to the conversation.
    static QString queueItemHeadline(const DiscussionQueueItem &item);
    static QString queueItemMessage(const DiscussionQueueItem &item);

private:
    CompositionViewModel &m_model;
    QList<DiscussionQueueItem *> m_discussionQueue;
    QSet<QUuid> m_selectedQueueItemIDs;
    bool m_queueTrayCollapsed = false;
};

} // namespace scrivet
