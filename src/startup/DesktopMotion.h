#pragma once

#include <QString>
#include <optional>

namespace scrivet {

// The desktop's own word on animation, read once at start: the Linux form of
// the platform's reduce-motion setting.
namespace DesktopMotion {

// Whether the desktop asks for less motion: KDE's animation speed set to
// none in kdeglobals, or GNOME's animations turned off as the desktop portal
// reports them. False when neither says so.
bool asksForLessMotion();

// What a kdeglobals file at `path` says: its AnimationDurationFactor of 0
// asks for less motion, any other factor for motion; nothing when it has
// none.
std::optional<bool> fromKdeGlobals(const QString &path);

// What the desktop portal says of GNOME's enable-animations, waiting at most
// `timeoutMs` for its answer; nothing without a portal or an answer.
std::optional<bool> fromPortal(int timeoutMs);

} // namespace DesktopMotion

} // namespace scrivet
