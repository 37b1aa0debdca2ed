/*
 * Draws a rubric level as a capsule whose size follows its text and font. The tone picks the text
 * and fill colours, and a missing level overrides the tone with a muted dash on no fill. Muting is
 * applied only while painting, so the public colour getters return the full colours.
 */
#include "brief/views/RubricLevelChip.h"

#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QPainter>

namespace scrivet {

RubricLevelChip::RubricLevelChip(const std::optional<QString> &level, RubricLevelTone tone, bool muted, double size,
                                 QWidget *parent)
    : QWidget(parent)
    , m_hasLevel(level.has_value())
    , m_text(level.value_or(QStringLiteral("\u2013")))
    , m_tone(tone)
    , m_muted(muted)
    , m_size(size)
    , m_font(TextStyles::sans(size, QFont::DemiBold).font())
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The dash says little when read aloud, so a missing level gets words instead.
    setAccessibleName(m_hasLevel ? m_text : QStringLiteral("no level"));
}

QColor RubricLevelChip::textColor() const
{
    if (!m_hasLevel)
        return Palette::inkMuted();
    // The strongest and weakest tones have solid fills and so take the light surface colour; those
    // between have faint tints under text of their own hue.
    switch (m_tone) {
    case RubricLevelTone::top:
    case RubricLevelTone::bottom: return Palette::surface();
    case RubricLevelTone::upper: return Palette::accent();
    case RubricLevelTone::middle: return Palette::blue();
    case RubricLevelTone::lower: return Palette::ochreDeep();
    case RubricLevelTone::unknown: break;
    }
    return Palette::inkSecondary();
}

QColor RubricLevelChip::fillColor() const
{
    if (!m_hasLevel)
        return Qt::transparent;
    switch (m_tone) {
    case RubricLevelTone::top: return Palette::accentDeep();
    case RubricLevelTone::upper: return withOpacity(Palette::accent(), 0.10);
    case RubricLevelTone::middle: return withOpacity(Palette::blue(), 0.08);
    case RubricLevelTone::lower: return withOpacity(Palette::ochre(), 0.14);
    case RubricLevelTone::bottom: return Palette::ochreDeep();
    case RubricLevelTone::unknown: break;
    }
    return Palette::shade();
}

QColor RubricLevelChip::shown(const QColor &color) const
{
    if (!m_muted)
        return color;
    QColor hsv = color.toHsv();
    // Keeps a quarter of the saturation and 0.6 of the opacity: a fill at 0.10 opacity is drawn at
    // 0.06. Full transparency stays as it is.
    hsv.setHsvF(hsv.hsvHueF(), hsv.hsvSaturationF() * 0.25, hsv.valueF(), hsv.alphaF() * 0.6);
    return hsv.toRgb();
}

QSize RubricLevelChip::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    // Padding grows with the font size: at size 12, a text 20 wide gives 20 + 14.4 + 1 = 35.4,
    // rounded to 35.
    return QSizeF(metrics.horizontalAdvance(m_text) + 1.2 * m_size + 1, metrics.height() + 3 + 1).toSize();
}

void RubricLevelChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the outline inside the widget, and a radius of half the height
    // makes the ends round.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    painter.setBrush(shown(fillColor()));
    painter.setPen(m_hasLevel ? QPen(Qt::NoPen) : QPen(shown(Palette::hairline()), 0.75));
    painter.drawRoundedRect(box, radius, radius);
    painter.setFont(m_font);
    painter.setPen(shown(textColor()));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace scrivet
