/*
 * Draws a title and its full stop as two pieces in two colours on one baseline, but measures and
 * names them as one string. Measuring and painting share headingFont(), so the size asked for
 * matches what is drawn.
 */
#include "shell/DeskHeading.h"

#include "design/AccessibleHeading.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QPainter>

namespace scrivet {

namespace {

QFont headingFont()
{
    return TextStyle{TextStyles::facultyGlyphic, 56, QFont::Normal, FontDesign::serif}.font();
}

} // namespace

DeskHeading::DeskHeading(const QString &title, QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    markAsHeading(this);
    setTitle(title);
}

void DeskHeading::setTitle(const QString &title)
{
    m_title = title;
    setAccessibleName(title + QLatin1Char('.'));
    // The width follows the title, so the layout has to ask for sizeHint() again.
    updateGeometry();
    update();
}

QSize DeskHeading::sizeHint() const
{
    const QFontMetricsF metrics(headingFont());
    return QSize(qCeil(metrics.horizontalAdvance(m_title + QLatin1Char('.'))), qCeil(metrics.height()));
}

void DeskHeading::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = headingFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    // Text drawn at a point sits on its baseline, so going down by the ascent puts the line's top
    // at 0.
    const double baseline = metrics.ascent();
    painter.setPen(Palette::ink());
    painter.drawText(QPointF(0, baseline), m_title);
    painter.setPen(Palette::ochre());
    painter.drawText(QPointF(metrics.horizontalAdvance(m_title), baseline), QStringLiteral("."));
}

} // namespace scrivet
