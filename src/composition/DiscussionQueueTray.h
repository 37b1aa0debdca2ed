#pragma once

#include <QHash>
#include <QUuid>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;

namespace scrivet {

class CompositionViewModel;
class DiscussionQueueItem;

namespace detail {
class QueueTrayButton;
class QueueTrayCard;
class QueueTrayHeader;
} // namespace detail

// The discussion queue in the discussion tab: a header that folds the tray,
// one card per queued item (tick it, discuss it, remove it) and, while items
// are ticked, a bar to discuss them together. It shows only while the queue
// holds an item. Cards are kept by the item's id and change in place.
class DiscussionQueueTray final : public QWidget {
    Q_OBJECT

public:
    explicit DiscussionQueueTray(CompositionViewModel &viewModel, QWidget *parent = nullptr);
    ~DiscussionQueueTray() override;

    // The card of an item, by id; none when the item is not shown.
    QWidget *cardFor(const QUuid &itemID) const;
    // The ids of the cards, in the order they stand.
    QList<QUuid> shownItemIDs() const;
    QAbstractButton *header() const;
    QWidget *selectionBar() const { return m_selectionBar; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void onChanged(int field);
    void syncCards();
    void orderTabStops();
    void syncSelection();
    void syncStreaming();
    void syncCollapsed(bool animated);
    void fitList();
    DiscussionQueueItem *itemFor(const QUuid &id) const;

    CompositionViewModel &m_viewModel;
    detail::QueueTrayHeader *m_header;
    QWidget *m_body;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QWidget *m_selectionBar;
    QLabel *m_selectionCount;
    detail::QueueTrayButton *m_discussTogether;
    QHash<QUuid, detail::QueueTrayCard *> m_cards;
    QList<QUuid> m_order;
    QPropertyAnimation *m_fold = nullptr;
    bool m_shown = false;
};

} // namespace scrivet
