#pragma once

#include "design/FeedbackChip.h"

namespace scrivet {

// "Add to Discussion", or "Queued" when the item is queued.
class DiscussionChip final : public FeedbackChip {
    Q_OBJECT

public:
    explicit DiscussionChip(bool isQueued = false, QWidget *parent = nullptr);
    void setQueued(bool isQueued);
};

} // namespace scrivet
