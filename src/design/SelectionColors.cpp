/*
 * Recolours single roles in a copy of a widget's current palette and sets it back, so the other
 * roles keep their values.
 */
#include "design/SelectionColors.h"

#include "design/core/Palette.h"

#include <QWidget>

namespace scrivet {

void applySelectionColors(QWidget *textView)
{
    QPalette colors = textView->palette();
    // Both groups get the same colours, so a selection looks no different when its window loses
    // focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colors.setColor(group, QPalette::Highlight, Palette::selection());
        colors.setColor(group, QPalette::HighlightedText, Palette::ink());
        // The insertion point is drawn in the text colour.
        colors.setColor(group, QPalette::Text, Palette::ink());
    }
    textView->setPalette(colors);
}

void accentTint(QWidget *widget)
{
    QPalette colors = widget->palette();
    colors.setColor(QPalette::Highlight, Palette::accent());
    colors.setColor(QPalette::Link, Palette::accent());
    widget->setPalette(colors);
}

} // namespace scrivet
