/*
 * Names the text styles of the controls, each built on request as a value the caller may change.
 * They all go through sans(), which fixes the family, so a change there reaches every one of them.
 * The serif fallback some of them pass has an effect only when that family cannot be rendered.
 */
#pragma once

#include "design/core/TextStyle.h"

namespace scrivet::TextStyles {

// Inline, so all including files share one object. Its initialisation order against other files'
// statics is not fixed, so don't build a style in a static initialiser.
inline const QString pontanoSans = QStringLiteral("Pontano Sans");
inline const QString facultyGlyphic = QStringLiteral("Faculty Glyphic");

inline TextStyle sans(double size, QFont::Weight weight = QFont::Normal, FontDesign fallback = FontDesign::standard)
{
    // Tracking is not listed and so keeps its default of 0.
    return {pontanoSans, size, weight, fallback};
}

// The sans with its letters spaced by `tracking` points.
inline TextStyle tracked(double size, QFont::Weight weight, double tracking, FontDesign fallback = FontDesign::standard)
{
    TextStyle style = sans(size, weight, fallback);
    style.tracking = tracking;
    return style;
}

// Controls.
inline TextStyle primaryButton()
{
    return sans(13, QFont::DemiBold);
}
inline TextStyle secondaryButton()
{
    return sans(13, QFont::Medium);
}
inline TextStyle linkButton()
{
    return sans(13);
}
inline TextStyle textField()
{
    return sans(13);
}
inline TextStyle checkboxLabel()
{
    return sans(13);
}

// Feedback card chips (the weight follows the chip's state) and note input.
inline TextStyle chip(QFont::Weight weight)
{
    return sans(10.5, weight);
}
inline TextStyle noteInput()
{
    return sans(12, QFont::Normal, FontDesign::serif);
}

// Draft rows and the phase pill.
inline TextStyle draftKind()
{
    return sans(12);
}
inline TextStyle draftWordCount()
{
    return sans(11);
}
inline TextStyle draftVersions()
{
    return sans(10.5, QFont::Medium);
}
inline TextStyle draftAge()
{
    return sans(11);
}
inline TextStyle phasePill()
{
    TextStyle style = sans(9, QFont::DemiBold);
    // Absolute spacing: it does not grow or shrink when the size is changed.
    style.tracking = 1.2;
    return style;
}

// Tags.
inline TextStyle tagChip()
{
    return sans(10);
}
inline TextStyle tagHeader()
{
    TextStyle style = sans(10, QFont::DemiBold);
    style.tracking = 1;
    return style;
}
inline TextStyle tagRow()
{
    return sans(12);
}
inline TextStyle tagEmpty()
{
    return sans(12, QFont::Normal, FontDesign::serif);
}
inline TextStyle tagField()
{
    return sans(12);
}
inline TextStyle tagAdd()
{
    return sans(11, QFont::Medium);
}

} // namespace scrivet::TextStyles
