#pragma once

#include <QColor>
#include <QMarginsF>
#include <QString>

namespace scrivet {

// What a button does, as far as its look cares: only a link shows it.
enum class ButtonRole {
    none,
    cancel,
    destructive,
};

// What a control shows now. Hover counts only while enabled; pressed wins
// over hover.
struct ControlState {
    bool enabled = true;
    bool hovering = false;
    bool pressed = false;
};

// A stroke centred on a shape's edge.
struct Stroke {
    QColor color;
    double width = 1;

    friend bool operator==(const Stroke &, const Stroke &) = default;
};

// The looks of the application's buttons, text field and check box, as
// colours and sizes for each state; the widgets only paint them.
namespace ControlLook {

inline constexpr double cornerRadius = 4;
inline constexpr double smallCornerRadius = 3;
inline constexpr double disabledButtonOpacity = 0.45;
inline constexpr double disabledFieldOpacity = 0.55;
inline constexpr int focusAnimationMs = 120;

inline const QMarginsF primaryPadding{14, 6, 14, 6};
inline const QMarginsF secondaryPadding{12, 6, 12, 6};
inline const QMarginsF fieldPadding{7, 4, 7, 4};

QColor primaryFill(ControlState state);
QColor primaryText();

QColor secondaryFill(ControlState state);
Stroke secondaryBorder(ControlState state);
QColor secondaryText();

// Opacity of a whole button or check box: 1, or 0.45 when disabled.
double buttonOpacity(ControlState state);

// The link's own colour: ochre deep for a destructive role, else the accent.
QColor linkColor(ButtonRole role);
// The text: the link colour, or muted ink when disabled.
QColor linkText(ControlState state, ButtonRole role);
bool linkUnderlined(ControlState state);
// 0.65 while pressed, else 1; a disabled link is not dimmed.
double linkOpacity(ControlState state);

Stroke fieldBorder(bool focused);
QColor fieldFill();
double fieldOpacity(bool enabled);

inline constexpr double checkboxSize = 14;
inline constexpr double checkboxGap = 6;
// The box's bottom edge sits this far below the label's first baseline.
inline constexpr double checkboxBaselineDrop = 3;
QColor checkboxFill(bool on);
Stroke checkboxBorder(bool on);
// The accessible value: "on" or "off".
QString checkboxValue(bool on);

} // namespace ControlLook

} // namespace scrivet
