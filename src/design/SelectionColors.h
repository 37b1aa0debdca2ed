#pragma once

class QWidget;

namespace scrivet {

// Selected text on the selection colour in ink, and the insertion point in
// ink, whatever the text's own colour; nothing else changes in a selection.
void applySelectionColors(QWidget *textView);

// The accent that controls such as progress bars and sliders draw with, for
// the widget and its children.
void accentTint(QWidget *widget);

} // namespace scrivet
