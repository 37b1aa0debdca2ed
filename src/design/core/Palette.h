#pragma once

#include <QColor>

namespace scrivet {

// The application's one palette. The values hold in every system appearance
// and never follow the system accent. Members that share a value stay separate
// names; a translucent shade is made where it is used with `withOpacity`.
namespace Palette {

const QColor &paper();
const QColor &surface();
const QColor &panel();
const QColor &ink();
const QColor &inkSecondary();
const QColor &inkMuted();
const QColor &accent();
const QColor &accentHover();
const QColor &blue();
const QColor &accentDeep();
const QColor &ochre();
const QColor &ochreLight();
const QColor &ochreDeep();
const QColor &red();
const QColor &hairline();
const QColor &shade();
const QColor &selection();
const QColor &categoryStructural();
const QColor &categoryArgumentative();
const QColor &categoryTonal();
const QColor &categoryAudience();
const QColor &plum();

// The critique screens name their colours on their own: the card and its
// sunken well, the rule and wash of dividers, the alert, slate and the soft
// accent and ochre, and one colour per finding category.
const QColor &card();
const QColor &sunken();
const QColor &rule();
const QColor &wash();
const QColor &alert();
const QColor &slate();
const QColor &accentSoft();
const QColor &ochreSoft();
const QColor &structural();
const QColor &argumentative();
const QColor &tonal();
const QColor &audience();

} // namespace Palette

// The colour at the given opacity (0 to 1).
QColor withOpacity(const QColor &color, double opacity);

} // namespace scrivet
