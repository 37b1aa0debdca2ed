/*
 * Defines the palette's accessors through one macro, which turns a name and three channel values
 * into a function returning a reference to a constant colour. The reference stays valid until
 * static destruction, and the colour behind it can't be altered. A translucent shade is therefore
 * a new QColor, which withOpacity builds from a copy. Names with equal values still get separate
 * objects, so recolouring one leaves its twin as it was.
 */
#include "design/core/Palette.h"

namespace scrivet {

// Each member is made once, on first use; function-local statics make that
// first creation safe from any thread.
#define SCRIVET_PALETTE_MEMBER(name, r, g, b)                                                                          \
    const QColor &Palette::name()                                                                                      \
    {                                                                                                                  \
        static const QColor color(r, g, b);                                                                            \
        return color;                                                                                                  \
    }

// The numbers are red, green and blue from 0 to 255; alpha stays at QColor's default, fully
// opaque. Several values recur further down under a second name, such as 252, 250, 245 for surface
// and card, so a change meant for both has to be made in both rows.
SCRIVET_PALETTE_MEMBER(paper, 243, 240, 234)
SCRIVET_PALETTE_MEMBER(surface, 252, 250, 245)
SCRIVET_PALETTE_MEMBER(panel, 237, 234, 227)
SCRIVET_PALETTE_MEMBER(ink, 29, 40, 40)
SCRIVET_PALETTE_MEMBER(inkSecondary, 90, 102, 102)
SCRIVET_PALETTE_MEMBER(inkMuted, 138, 148, 148)
SCRIVET_PALETTE_MEMBER(accent, 54, 87, 80)
SCRIVET_PALETTE_MEMBER(accentHover, 93, 120, 114)
SCRIVET_PALETTE_MEMBER(blue, 54, 78, 87)
SCRIVET_PALETTE_MEMBER(accentDeep, 47, 72, 67)
SCRIVET_PALETTE_MEMBER(ochre, 201, 124, 68)
SCRIVET_PALETTE_MEMBER(ochreLight, 217, 164, 116)
SCRIVET_PALETTE_MEMBER(ochreDeep, 138, 79, 31)
SCRIVET_PALETTE_MEMBER(red, 168, 57, 43)
SCRIVET_PALETTE_MEMBER(hairline, 221, 216, 206)
SCRIVET_PALETTE_MEMBER(shade, 235, 231, 223)
SCRIVET_PALETTE_MEMBER(selection, 216, 221, 215)
SCRIVET_PALETTE_MEMBER(categoryStructural, 54, 87, 80)
SCRIVET_PALETTE_MEMBER(categoryArgumentative, 54, 78, 87)
SCRIVET_PALETTE_MEMBER(categoryTonal, 201, 124, 68)
SCRIVET_PALETTE_MEMBER(categoryAudience, 107, 91, 78)
SCRIVET_PALETTE_MEMBER(plum, 110, 90, 122)
SCRIVET_PALETTE_MEMBER(card, 252, 250, 245)
SCRIVET_PALETTE_MEMBER(sunken, 237, 234, 227)
SCRIVET_PALETTE_MEMBER(rule, 221, 216, 206)
SCRIVET_PALETTE_MEMBER(wash, 235, 231, 223)
SCRIVET_PALETTE_MEMBER(alert, 168, 57, 43)
SCRIVET_PALETTE_MEMBER(slate, 54, 78, 87)
SCRIVET_PALETTE_MEMBER(accentSoft, 93, 120, 114)
SCRIVET_PALETTE_MEMBER(ochreSoft, 217, 164, 116)
SCRIVET_PALETTE_MEMBER(structural, 54, 87, 80)
SCRIVET_PALETTE_MEMBER(argumentative, 54, 78, 87)
SCRIVET_PALETTE_MEMBER(tonal, 201, 124, 68)
SCRIVET_PALETTE_MEMBER(audience, 107, 91, 78)

#undef SCRIVET_PALETTE_MEMBER

QColor withOpacity(const QColor &color, double opacity)
{
    QColor result = color;
    // The opacity multiplies the alpha the colour already has instead of replacing it: 0.5 on an
    // opaque colour gives 0.5, and 0.5 applied again gives 0.25.
    result.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return result;
}

} // namespace scrivet
