#pragma once

namespace scrivet {

// The small symbols the controls draw; the widgets paint them with their own
// painter code.
enum class Symbol {
    none,
    checkmark,
    bubbleLeftAndBubbleRight,
    checkmarkCircleFill,
    circle,
    pin,
    pinFill,
    docText,
    clockArrowCirclepath,
    trash,
    trashFill,
};

} // namespace scrivet
