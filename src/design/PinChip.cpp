/*
 * Picks the chip's look from the pinned state, at construction and again at each setPinned.
 */
#include "design/PinChip.h"

namespace scrivet {

PinChip::PinChip(bool isPinned, QWidget *parent) : FeedbackChip(ChipLook::pin(isPinned), parent)
{
}

void PinChip::setPinned(bool isPinned)
{
    setLook(ChipLook::pin(isPinned));
}

} // namespace scrivet
