/*
 * Chooses the complete look of a feedback card's chip for the state it is asked about. Each
 * function returns a fresh ChipLook by value and keeps no state, so a change of state means asking
 * again and replacing the whole look.
 */
#include "design/core/ChipLook.h"

#include "design/core/Palette.h"

namespace scrivet {

ChipLook ChipLook::discussion(bool queued)
{
    // Queued inverts the chip: paper text on solid accent, against accent text on a faint accent
    // tint when it is not queued.
    if (queued)
        return {Symbol::checkmarkCircleFill,
                QStringLiteral("Queued"),
                QFont::Medium,
                Palette::paper(),
                withOpacity(Palette::accent(), 0.6),
                Palette::accent(),
                QStringLiteral("Queued for Discussion. Click to remove from the queue.")};
    return {
        Symbol::bubbleLeftAndBubbleRight,
        QStringLiteral("Add to Discussion"),
        QFont::Medium,
        Palette::accent(),
        withOpacity(Palette::accent(), 0.4),
        withOpacity(Palette::accent(), 0.08),
        QStringLiteral("Queue this for Discussion. Talk it through, push back, or ask Scrivet for help applying it.")};
}

ChipLook ChipLook::pin(bool pinned)
{
    if (pinned)
        return {Symbol::pinFill,
                QStringLiteral("Pinned"),
                QFont::Medium,
                Palette::ochre(),
                withOpacity(Palette::ochre(), 0.4),
                withOpacity(Palette::ochre(), 0.08),
                QStringLiteral("Pinned \u2014 gutter dot visible in the editor")};
    // Without a pin the chip has no fill at all and uses normal weight and dimmed ink, so only a
    // pinned one stands out in ochre.
    return {Symbol::pin,
            QStringLiteral("Pin"),
            QFont::Normal,
            withOpacity(Palette::ink(), 0.6),
            withOpacity(Palette::ink(), 0.18),
            std::nullopt,
            QStringLiteral("Pin to flag this paragraph for yourself")};
}

ChipLook ChipLook::dismiss()
{
    // Dismiss has a single look, with neither a symbol nor a fill.
    return {Symbol::none,
            QStringLiteral("Dismiss"),
            QFont::Normal,
            withOpacity(Palette::ink(), 0.5),
            withOpacity(Palette::ink(), 0.18),
            std::nullopt,
            QStringLiteral("Set this aside. You can always run critique again.")};
}

} // namespace scrivet
