#pragma once

#include "design/FeedbackChip.h"

namespace scrivet {

// "Dismiss", the same in every state.
class DismissChip final : public FeedbackChip {
    Q_OBJECT

public:
    explicit DismissChip(QWidget *parent = nullptr);
};

} // namespace scrivet
