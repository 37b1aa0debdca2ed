/*
 * A feedback chip given the dismiss look when built.
 */
#include "design/DismissChip.h"

namespace scrivet {

DismissChip::DismissChip(QWidget *parent) : FeedbackChip(ChipLook::dismiss(), parent)
{
}

} // namespace scrivet
