#pragma once

#include <QWidget>

namespace scrivet {

class DiscussionChip;
class DismissChip;
class PinChip;

// The row of a feedback card's three chips: discussion at the leading edge,
// pin and dismiss at the trailing edge, 6 pt apart. It owns no data: the card
// passes the state and answers the signals, then passes the new state.
class FeedbackCardActions final : public QWidget {
    Q_OBJECT

public:
    explicit FeedbackCardActions(bool isPinned = false, bool isQueued = false, QWidget *parent = nullptr);

    void setPinned(bool isPinned);
    void setQueued(bool isQueued);

    DiscussionChip *discussionChip() const { return m_discussion; }
    PinChip *pinChip() const { return m_pin; }
    DismissChip *dismissChip() const { return m_dismiss; }

Q_SIGNALS:
    // Queues the item, or takes it out of the queue when it is queued.
    void addToDiscussion();
    void togglePin();
    void dismiss();

private:
    DiscussionChip *m_discussion;
    PinChip *m_pin;
    DismissChip *m_dismiss;
};

} // namespace scrivet
