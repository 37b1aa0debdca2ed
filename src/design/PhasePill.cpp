/*
 * Paints a short status text in a tinted capsule. setStage derives the text, colour and accessible
 * name from phase and status together, then asks for a new layout and a repaint; sizeHint and
 * paintEvent work from those stored values.
 */
#include "design/PhasePill.h"

#include "design/core/Palette.h"
#include "design/core/PhasePillLook.h"
#include "design/core/TextStyles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace scrivet {

PhasePill::PhasePill(Phase phase, ProjectStatus status, QWidget *parent) : QWidget(parent)
{
    setFont(TextStyles::phasePill().font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStage(phase, status);
}

void PhasePill::setStage(Phase phase, ProjectStatus status)
{
    m_text = PhasePillLook::text(phase, status);
    m_color = PhasePillLook::color(status);
    setAccessibleName(PhasePillLook::label(phase, status));
    // The width follows the text, so a new stage may need another size.
    updateGeometry();
    update();
}

QSize PhasePill::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const QMarginsF pad = PhasePillLook::padding;
    return QSizeF(metrics.horizontalAdvance(m_text) + pad.left() + pad.right(),
                  metrics.height() + pad.top() + pad.bottom())
        .toSize();
}

void PhasePill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath capsule;
    // A radius of half the height makes the ends half circles: 9 for a pill 18 high.
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.setClipPath(capsule);
    painter.fillPath(capsule, withOpacity(m_color, PhasePillLook::fillOpacity));
    painter.setPen(m_color);
    painter.setFont(font());
    // The tracking adds space after the last letter too; centre the letters.
    const double tracking = font().letterSpacing();
    // With a spacing of 1 the measured text is 1 too wide on its right, which would leave the
    // letters 0.5 left of centre; the shift of 0.5 puts them back.
    painter.drawText(bounds.marginsRemoved(PhasePillLook::padding).translated(tracking / 2, 0), Qt::AlignCenter,
                     m_text);
}

} // namespace scrivet
