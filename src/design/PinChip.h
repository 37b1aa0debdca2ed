#pragma once

#include "design/FeedbackChip.h"

namespace scrivet {

// "Pin", or "Pinned" in ochre.
class PinChip final : public FeedbackChip {
    Q_OBJECT

public:
    explicit PinChip(bool isPinned = false, QWidget *parent = nullptr);
    void setPinned(bool isPinned);
};

} // namespace scrivet
