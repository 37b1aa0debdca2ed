/*
 * A feedback chip whose look follows the queued flag, when built and again through setQueued().
 */
#include "design/DiscussionChip.h"

namespace scrivet {

DiscussionChip::DiscussionChip(bool isQueued, QWidget *parent) : FeedbackChip(ChipLook::discussion(isQueued), parent)
{
}

void DiscussionChip::setQueued(bool isQueued)
{
    setLook(ChipLook::discussion(isQueued));
}

} // namespace scrivet
