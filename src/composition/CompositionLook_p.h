#pragma once

#include "design/ScrivetFonts.h"
#include "design/core/Palette.h"
#include "design/core/TextStyle.h"

#include <QColor>
#include <QFont>
#include <QLabel>

namespace scrivet::detail {

// The room's colours and type, as its views name them.
namespace roomLook {

inline QColor ink(double opacity = 1.0)
{
    return withOpacity(QColor(0x1D, 0x28, 0x28), opacity);
}
inline QColor mutedInk(double opacity = 1.0)
{
    return withOpacity(QColor(0x5A, 0x66, 0x66), opacity);
}
inline QColor faintInk()
{
    return QColor(0x8A, 0x94, 0x94);
}
inline QColor green(double opacity = 1.0)
{
    return withOpacity(QColor(0x36, 0x57, 0x50), opacity);
}
inline QColor deepGreen(double opacity = 1.0)
{
    return withOpacity(QColor(47, 72, 67), opacity);
}
inline QColor ochre(double opacity = 1.0)
{
    return withOpacity(QColor(0xC9, 0x7C, 0x44), opacity);
}
inline QColor brown()
{
    return QColor(0x8A, 0x4F, 0x1F);
}
inline QColor paper()
{
    return QColor(0xF3, 0xF0, 0xEA);
}
inline QColor lightPaper()
{
    return QColor(0xFC, 0xFA, 0xF5);
}
inline QColor rule()
{
    return QColor(0xDD, 0xD8, 0xCE);
}
inline QColor lightRule()
{
    return QColor(0xEB, 0xE7, 0xDF);
}

// "Pontano Sans" at a size and weight, the system font in `fallback` when
// the family cannot be rendered.
inline QFont pontano(double size, QFont::Weight weight = QFont::Normal, FontDesign fallback = FontDesign::standard,
                     double tracking = 0)
{
    return TextStyle{QString::fromLatin1(ScrivetFonts::pontanoSans), size, weight, fallback, tracking}.font();
}

inline QFont italic(QFont font)
{
    font.setItalic(true);
    return font;
}

// A plain-text label in a font and colour.
inline QLabel *label(const QString &text, const QFont &font, const QColor &color, bool wraps = false,
                     QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wraps);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace roomLook

} // namespace scrivet::detail
