/*
 * Maps a control's state to the colours, strokes and opacities it is drawn with. The functions are
 * pure choices over Palette and the constants in the header, so a widget asks again whenever its
 * state changes.
 */
#include "design/core/ControlLook.h"

#include "design/core/Palette.h"

namespace scrivet::ControlLook {

namespace {

bool hovered(ControlState state)
{
    return state.enabled && state.hovering;
}

} // namespace

QColor primaryFill(ControlState state)
{
    // Pressed is tested before hover, because a pressed button is usually hovered too: with both
    // set, the result is accentDeep.
    if (state.pressed)
        return Palette::accentDeep();
    if (hovered(state))
        return Palette::accentHover();
    return Palette::accent();
}

QColor primaryText()
{
    return Palette::surface();
}

QColor secondaryFill(ControlState state)
{
    // Hover leaves this fill alone and shows in secondaryBorder instead.
    return state.pressed ? Palette::hairline() : Palette::panel();
}

Stroke secondaryBorder(ControlState state)
{
    return {hovered(state) ? Palette::inkMuted() : Palette::hairline(), 1};
}

QColor secondaryText()
{
    return Palette::ink();
}

double buttonOpacity(ControlState state)
{
    return state.enabled ? 1.0 : disabledButtonOpacity;
}

QColor linkColor(ButtonRole role)
{
    return role == ButtonRole::destructive ? Palette::ochreDeep() : Palette::accent();
}

QColor linkText(ControlState state, ButtonRole role)
{
    // Disabled overrides the role, so a disabled destructive link is muted as well.
    return state.enabled ? linkColor(role) : Palette::inkMuted();
}

bool linkUnderlined(ControlState state)
{
    return hovered(state);
}

double linkOpacity(ControlState state)
{
    return state.pressed ? 0.65 : 1.0;
}

Stroke fieldBorder(bool focused)
{
    // TextField works out its animation progress from these two widths, 1 and 1.5, so a change
    // here needs the same change there.
    return focused ? Stroke{Palette::accentDeep(), 1.5} : Stroke{Palette::hairline(), 1};
}

QColor fieldFill()
{
    return Palette::surface();
}

double fieldOpacity(bool enabled)
{
    return enabled ? 1.0 : disabledFieldOpacity;
}

QColor checkboxFill(bool on)
{
    return on ? Palette::accent() : Palette::surface();
}

Stroke checkboxBorder(bool on)
{
    // When on, the border takes the fill's colour and the box reads as one solid shape.
    return {on ? Palette::accent() : Palette::inkMuted(), 1};
}

QString checkboxValue(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace scrivet::ControlLook
