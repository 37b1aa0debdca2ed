#pragma once

#include <QStringList>

namespace scrivet::ScrivetFonts {

inline constexpr auto facultyGlyphic = "Faculty Glyphic";
inline constexpr auto pontanoSans = "Pontano Sans";

// Registers the application's two font files with the process once; gives the
// families that registered (later calls give the same list).
QStringList registerApplicationFonts();

} // namespace scrivet::ScrivetFonts
