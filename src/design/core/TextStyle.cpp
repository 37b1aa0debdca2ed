/*
 * Turns a text style into a font that can be shown on this machine. TextStyle::font() asks whether
 * the family resolves to itself, then builds it or hands over to systemFont(). Both routes size
 * the font through setFontSize(), so a fallback keeps the requested height. Nothing is kept
 * between calls, so a family registered later is found by the next one.
 */
#include "design/core/TextStyle.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

namespace scrivet {

void setFontSize(QFont &font, double size)
{
    // Pixel sizes: point sizes come out a third too large on Linux desktops.
    // A fractional size goes through the point size at the screen's logical
    // resolution, which gives the same number of pixels.
    if (size == static_cast<int>(size)) {
        font.setPixelSize(static_cast<int>(size));
        return;
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen 96 dpi is assumed: 10.5 px becomes 10.5 * 72 / 96 = 7.875 pt.
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(size * 72.0 / dpi);
}

bool hasFaceOfWeight(const QString &family, QFont::Weight weight)
{
    const QStringList styles = QFontDatabase::styles(family);
    // A heavier face counts too: a family with only Regular and Bold passes for DemiBold. An
    // unknown family has no styles and gives false.
    return std::any_of(styles.begin(), styles.end(),
                       [&](const QString &style) { return QFontDatabase::weight(family, style) >= weight; });
}

bool isFontFamilyAvailable(const QString &family)
{
    QFont probe(family);
    probe.setPixelSize(12);
    // Merging would let other families supply missing glyphs.
    probe.setStyleStrategy(QFont::NoFontMerging);
    return QFontInfo(probe).family() == family;
}

QFont systemFont(FontDesign design, double size, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (design == FontDesign::serif) {
        font.setFamilies({QStringLiteral("serif")});
        font.setStyleHint(QFont::Serif);
    }
    setFontSize(font, size);
    font.setWeight(weight);
    return font;
}

QFont TextStyle::font() const
{
    QFont result;
    if (isFontFamilyAvailable(family)) {
        result = QFont(family);
        setFontSize(result, size);
        result.setWeight(weight);
        // Medium stays as it is; only weights from 600 up to, not including, 700 are raised.
        if (weight >= QFont::DemiBold && weight < QFont::Bold && !hasFaceOfWeight(family, weight))
            result.setBold(true);
    } else {
        result = systemFont(fallback, size, weight);
    }
    if (tracking != 0)
        result.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return result;
}

QFont manuscriptNSFont(double size)
{
    const QString family = QStringLiteral("Pontano Sans");
    if (isFontFamilyAvailable(family)) {
        QFont font(family);
        setFontSize(font, size);
        return font;
    }
    return systemFont(FontDesign::serif, size);
}

} // namespace scrivet
