#pragma once

namespace scrivet {

// The small symbols the controls draw; the widgets paint them with their own
// painter code (design/SymbolPainter.h).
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

    // Chevrons and arrows.
    chevronRight,
    chevronLeft,
    chevronDown,
    chevronUp,
    arrowRight,
    arrowLeft,
    arrowUp,
    arrowDown,
    arrowClockwise,
    arrowUturnBackward,
    // Marks and actions.
    xmark,
    plus,
    ellipsis,
    magnifyingGlass,
    checkmarkCircle,
    checkmarkSquareFill,
    checkmarkSealFill,
    xmarkCircleFill,
    plusCircle,
    ellipsisCircle,
    circleFill,
    circleLeftHalfFilled,
    circleDashed,
    square,
    squareFill,
    exclamationmarkCircle,
    exclamationmarkTriangle,
    exclamationmarkTriangleFill,
    infoCircle,
    questionmarkCircle,
    checklist,
    sparkles,
    pencil,
    tray,
    trayAndArrowUp,
    arrowUpForwardSquare,
};

} // namespace scrivet
