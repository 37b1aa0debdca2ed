/*
 * Paints a rounded card behind whatever its owner adds to `column()`, with the bar drawn over the
 * fill.
 */
#include "assembly/ScaffoldCard_p.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace scrivet::detail {

ScaffoldCard::ScaffoldCard(const QColor &fill, const QColor &bar, int spacing, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_bar(bar)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(20, 16, 20, 16);
    m_column->setSpacing(spacing);
    // The layout's height hint is a lower limit here: the card may grow but is not squeezed below
    // its content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void ScaffoldCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(card, m_fill);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(0, 0, 2, height()), 1, 1);
    painter.fillPath(bar, m_bar);
}

} // namespace scrivet::detail
