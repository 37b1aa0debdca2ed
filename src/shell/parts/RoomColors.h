/*
 * Builds each colour on demand from fixed red, green and blue values, leaving only the opacity to
 * the caller.
 */
#pragma once

#include <QColor>

// The fixed colours of the rooms' views (Concept, Assembly).
namespace scrivet::detail::RoomColors {

// Channels run from 0 to 255 and opacity from 0 to 1; the alpha is set separately because the
// QColor constructor takes it as an integer.
inline QColor rgb(int r, int g, int b, double opacity = 1.0)
{
    QColor color(r, g, b);
    color.setAlphaF(opacity);
    return color;
}
// ink(0.5) is the same 29, 40, 40 at half alpha, and the helpers below work alike.
inline QColor ink(double opacity = 1.0)
{
    return rgb(29, 40, 40, opacity);
}
inline QColor mutedInk(double opacity = 1.0)
{
    return rgb(90, 102, 102, opacity);
}
inline QColor grey(double opacity = 1.0)
{
    return rgb(138, 148, 148, opacity);
}
inline QColor deepGreen(double opacity = 1.0)
{
    return rgb(54, 87, 80, opacity);
}
inline QColor darkerGreen(double opacity = 1.0)
{
    return rgb(47, 72, 67, opacity);
}
inline QColor sage(double opacity = 1.0)
{
    return rgb(93, 120, 114, opacity);
}
inline QColor amber(double opacity = 1.0)
{
    return rgb(201, 124, 68, opacity);
}
inline QColor brown(double opacity = 1.0)
{
    return rgb(138, 79, 31, opacity);
}
inline QColor paper(double opacity = 1.0)
{
    return rgb(243, 240, 234, opacity);
}
inline QColor palePaper(double opacity = 1.0)
{
    return rgb(252, 250, 245, opacity);
}
inline QColor lightBorder(double opacity = 1.0)
{
    return rgb(235, 231, 223, opacity);
}
inline QColor rule(double opacity = 1.0)
{
    return rgb(221, 216, 206, opacity);
}

} // namespace scrivet::detail::RoomColors
