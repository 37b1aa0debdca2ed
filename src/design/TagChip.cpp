/*
 * Shows a name and a colour dot on a faint capsule of the same colour. The size hint and
 * paintEvent use the same dot, gap and padding measures, so a chip at its hinted size fits its
 * name; a narrower one cuts the name short with an ellipsis.
 */
#include "design/TagChip.h"

#include "design/FocusRing.h"
#include "design/core/Palette.h"
#include "design/core/TagSwatch.h"
#include "design/core/TextStyles.h"
#include "model/project/Tag.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace scrivet {

namespace {

constexpr double dotSize = 6;
constexpr double dotGap = 4;
const QMarginsF chipPadding{7, 3, 7, 3};

} // namespace

// Only the name and colour are handed on, so the chip does not follow later changes to the tag.
TagChip::TagChip(const Tag &tag, QWidget *parent) : TagChip(tag.name(), tag.color(), parent)
{
}

TagChip::TagChip(const QString &name, TagColor color, QWidget *parent) : QWidget(parent), m_name(name), m_color(color)
{
    setFont(TextStyles::tagChip().font());
    setAccessibleName(name);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor TagChip::swatchColor() const
{
    return swatch(m_color);
}

QSize TagChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // A name 40 wide gives 6 + 4 + 40 + 14 + 1 = 65. The extra 1 makes up for rounding to whole
    // units, which could otherwise leave the label a fraction too narrow and elide a name that
    // should fit.
    return QSizeF(dotSize + dotGap + metrics.horizontalAdvance(m_name) + chipPadding.left() + chipPadding.right() + 1,
                  std::max(dotSize, metrics.height()) + chipPadding.top() + chipPadding.bottom())
        .toSize();
}

void TagChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, withOpacity(swatchColor(), 0.12));
    // The capsule fills the whole widget; the dot and label stay inside the padding.
    const QRectF content = bounds.marginsRemoved(chipPadding);
    painter.setPen(Qt::NoPen);
    painter.setBrush(swatchColor());
    painter.drawEllipse(QRectF(content.left(), content.center().y() - dotSize / 2, dotSize, dotSize));
    painter.setPen(withOpacity(Palette::ink(), 0.62));
    painter.setFont(font());
    const QRectF label(content.left() + dotSize + dotGap, content.top(), content.width() - dotSize - dotGap,
                       content.height());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font()).elidedText(m_name, Qt::ElideRight, label.width()));
    paintFocusRing(painter, *this, bounds, bounds.height() / 2);
}

} // namespace scrivet
