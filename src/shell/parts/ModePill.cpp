/*
 * Paints a capsule with a dot and a label, both looked up from the current mode. Setting a mode
 * renews the accessible name, the fixed size and the picture together, and the constructor goes
 * the same way.
 */
#include "shell/parts/ModePill.h"

#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "shell/core/MentorStatusText.h"

#include <QPainter>
#include <QPainterPath>

namespace scrivet {

namespace {

// Shared by sizeHint and paintEvent, so the label is measured in the font it is drawn in.
QFont pillFont()
{
    TextStyle style = TextStyles::sans(10, QFont::DemiBold);
    style.tracking = 1.0;
    return style.font();
}

} // namespace

ModePill::ModePill(MentorPresenceMode mode, QWidget *parent) : QWidget(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("modePill"));
    setMode(mode);
}

void ModePill::setMode(MentorPresenceMode mode)
{
    m_mode = mode;
    setAccessibleName(MentorStatusText::pillAccessibleName(mode));
    // sizeHint measures the label of m_mode, so the mode must be stored before this.
    setFixedSize(sizeHint());
    update();
}

QSize ModePill::sizeHint() const
{
    const QFontMetricsF metrics(pillFont());
    // Margin 9, dot 6, gap 6, label, margin 9: paintEvent relies on the same sums, with the dot at
    // 9 and the label at 21.
    const double width = 9 + 6 + 6 + metrics.horizontalAdvance(MentorStatusText::modeLabel(m_mode)) + 9;
    return QSize(qCeil(width), qCeil(metrics.height() + 8));
}

void ModePill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(QPen(withOpacity(Palette::ink(), 0.1), 0.5));
    painter.setBrush(withOpacity(Palette::surface(), 0.7));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(MentorStatusText::modeDotColor(m_mode));
    painter.drawEllipse(QRectF(9, box.center().y() - 3, 6, 6));
    painter.setFont(pillFont());
    painter.setPen(withOpacity(Palette::ink(), 0.6));
    painter.drawText(QRectF(21, 0, width() - 21, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     MentorStatusText::modeLabel(m_mode));
}

} // namespace scrivet
