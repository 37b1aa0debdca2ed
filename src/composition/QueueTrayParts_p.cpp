/*
 * Supplies a small painted text button and a helper that shows or hides widgets which may not have
 * a parent yet. The button's face, padding and chevron are plain state: the setters store it and
 * ask for layout and repaint, sizeHint() measures it, and paintEvent() draws fill, chevron, title
 * and focus ring from it.
 */
#include "composition/QueueTrayParts_p.h"

#include "design/FocusRing.h"
#include "design/SymbolPainter.h"
#include "design/core/ControlLook.h"
#include "design/core/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace scrivet::detail {

namespace {

// Measured in sizeHint() and taken off the title's room in paintEvent(), so both must use the same
// values.
constexpr double trayChevronSize = 7;
constexpr double chevronGap = 4;

} // namespace

void showAsPart(QWidget *part, bool shown)
{
    if (part->parentWidget())
        part->setVisible(shown);
    else if (!shown)
        part->hide();
    else if (part->isHidden())
        part->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}

QueueTrayButton::QueueTrayButton(const QString &text, const QFont &font, const QColor &textColor, QWidget *parent)
    : PaintedButton(text, QMarginsF(3, 2, 3, 2), parent)
    , m_textColor(textColor)
{
    setFont(font);
    setCursor(Qt::PointingHandCursor);
}

void QueueTrayButton::setFace(const QColor &fill, const QColor &outline, double radius, const QMarginsF &padding)
{
    m_fill = fill;
    m_outline = outline;
    m_radius = radius;
    m_facePadding = padding;
    // The padding is part of the size, so a new face can change the layout as well as the look.
    updateGeometry();
    update();
}

void QueueTrayButton::setMenuChevron(bool shown)
{
    m_menuChevron = shown;
    updateGeometry();
    update();
}

QSize QueueTrayButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // With the default padding, a title 40 wide asks for 40 + 3 + 3 = 46, or 57 with the chevron
    // and its gap.
    const double chevron = m_menuChevron ? chevronGap + trayChevronSize : 0;
    return QSizeF(metrics.horizontalAdvance(text()) + chevron + m_facePadding.left() + m_facePadding.right(),
                  metrics.height() + m_facePadding.top() + m_facePadding.bottom())
        .toSize()
        .expandedTo(QSize(1, 1));
}

void QueueTrayButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : ControlLook::disabledButtonOpacity);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The outline belongs to the fill: without a valid fill neither is drawn.
    if (m_fill.isValid()) {
        QColor fill = m_fill;
        // Pressed wins over hovered. A translucent fill gets the factor 100, which leaves it
        // unchanged, and an opaque one gets 112.
        if (isEnabled() && isDown())
            fill = fill.darker(110);
        else if (isEnabled() && isHovering())
            fill = fill.lighter(m_fill.alphaF() < 1 ? 100 : 112);
        QPainterPath shape;
        shape.addRoundedRect(box, m_radius, m_radius);
        painter.fillPath(shape, fill);
        if (m_outline.isValid())
            painter.strokePath(shape, QPen(m_outline, 0.5));
    }
    QColor text = m_textColor;
    // A button without a fill shows hovering in its title instead: an alpha of 0.6 becomes 0.85,
    // and 0.9 stops at 1.
    if (!m_fill.isValid() && isEnabled() && isHovering())
        text.setAlphaF(std::min(1.0, text.alphaF() + 0.25));
    painter.setFont(font());
    QRectF label = QRectF(rect()).marginsRemoved(m_facePadding);
    if (m_menuChevron) {
        // The title is centred in what remains, so it does not run under the chevron.
        label.setWidth(label.width() - chevronGap - trayChevronSize);
        paintSymbol(painter, Symbol::chevronDown,
                    QRectF(label.right() + chevronGap, label.center().y() - trayChevronSize / 2 + 1, trayChevronSize,
                           trayChevronSize),
                    text);
    }
    painter.setPen(text);
    painter.drawText(label, Qt::AlignCenter, this->text());
    paintFocusRing(painter, *this, QRectF(rect()), m_fill.isValid() ? m_radius : ControlLook::smallCornerRadius);
}

} // namespace scrivet::detail
