/*
 * Maps tag colours to palette entries; neutral and a value that no case names both give the muted
 * ink.
 */
#include "design/core/TagSwatch.h"

#include "design/core/Palette.h"

namespace scrivet {

QColor swatch(TagColor color)
{
    switch (color) {
    case TagColor::neutral: return Palette::inkMuted();
    case TagColor::green: return Palette::accent();
    case TagColor::ochre: return Palette::ochre();
    case TagColor::blue: return Palette::blue();
    case TagColor::plum: return Palette::plum();
    }
    return Palette::inkMuted();
}

} // namespace scrivet
