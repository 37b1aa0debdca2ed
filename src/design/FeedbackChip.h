#pragma once

#include "design/core/ChipLook.h"

#include <QAbstractButton>

namespace scrivet {

// A small framed chip of a feedback card: an optional symbol and a text,
// drawn from a look; a click runs the chip's action (its `clicked` signal)
// and changes nothing by itself.
class FeedbackChip : public QAbstractButton {
    Q_OBJECT

public:
    const ChipLook &look() const { return m_look; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    FeedbackChip(ChipLook look, QWidget *parent);
    void setLook(ChipLook look);
    void paintEvent(QPaintEvent *event) override;

private:
    ChipLook m_look;
};

// "Add to Discussion", or "Queued" when the item is queued.
class DiscussionChip final : public FeedbackChip {
    Q_OBJECT

public:
    explicit DiscussionChip(bool isQueued = false, QWidget *parent = nullptr);
    void setQueued(bool isQueued);
};

// "Pin", or "Pinned" in ochre.
class PinChip final : public FeedbackChip {
    Q_OBJECT

public:
    explicit PinChip(bool isPinned = false, QWidget *parent = nullptr);
    void setPinned(bool isPinned);
};

// "Dismiss", the same in every state.
class DismissChip final : public FeedbackChip {
    Q_OBJECT

public:
    explicit DismissChip(QWidget *parent = nullptr);
};

} // namespace scrivet
