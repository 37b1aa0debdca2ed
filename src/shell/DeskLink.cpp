/*
 * Paints a button as a symbol followed by text, both in one colour that changes under the pointer
 * or while pressed. sizeHint() and paintEvent() lay the parts out from the same constants, font
 * and padding, so a change to one must be matched in the other. Clicks, the pressed state and the
 * keyboard come from QAbstractButton.
 */
#include "shell/DeskLink.h"

#include "design/FocusRing.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QPainter>
#include <QPainterPath>

namespace scrivet {

namespace {

constexpr double glyphSize = 11;
constexpr double spacing = 7;

// The offsets are drawn for a box of glyphSize, 11 by 11, and do not scale with it. The painter's
// state is saved and restored, so the pen and hints set here do not reach the text.
void paintGlyph(QPainter &painter, DeskLink::Glyph glyph, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case DeskLink::Glyph::document: {
        // A page with a folded corner and an arrow rising out of it.
        QPainterPath page;
        page.moveTo(box.left() + 1.5, box.top() + 0.5);
        page.lineTo(box.left() + 6.5, box.top() + 0.5);
        page.lineTo(box.left() + 9.5, box.top() + 3.5);
        page.lineTo(box.left() + 9.5, box.bottom() - 0.5);
        page.lineTo(box.left() + 1.5, box.bottom() - 0.5);
        page.closeSubpath();
        painter.drawPath(page);
        const double cx = box.left() + 5.5;
        painter.drawLine(QPointF(cx, box.bottom() - 2.5), QPointF(cx, box.top() + 4.5));
        painter.drawLine(QPointF(cx - 2, box.top() + 6.5), QPointF(cx, box.top() + 4.5));
        painter.drawLine(QPointF(cx + 2, box.top() + 6.5), QPointF(cx, box.top() + 4.5));
        break;
    }
    case DeskLink::Glyph::grid: {
        const double cell = 4;
        // Cells start at 1 and at 1 + 5.5 = 6.5, so the second ends at 10.5, inside the box of 11.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
                painter.drawRoundedRect(
                    QRectF(box.left() + 1 + col * (cell + 1.5), box.top() + 1 + row * (cell + 1.5), cell, cell), 0.8,
                    0.8);
        break;
    }
    case DeskLink::Glyph::plus: {
        painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = box.center();
        painter.drawLine(QPointF(c.x() - 4, c.y()), QPointF(c.x() + 4, c.y()));
        painter.drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 4));
        break;
    }
    }
    painter.restore();
}

} // namespace

DeskLink::DeskLink(Glyph glyph, const QString &text, double textSize, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_textSize(textSize)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab but not focused by a click, so clicking the link leaves the keyboard where it
    // was.
    setFocusPolicy(Qt::TabFocus);
}

void DeskLink::setPadding(const QMargins &padding)
{
    m_padding = padding;
    updateGeometry();
}

QFont DeskLink::textFont() const
{
    return TextStyles::sans(m_textSize).font();
}

QSize DeskLink::sizeHint() const
{
    const QFontMetricsF metrics(textFont());
    // Text 100 wide gives 11 + 7 + 100 = 118 before padding. The height is that of the taller of
    // text and symbol.
    const double width = glyphSize + spacing + metrics.horizontalAdvance(text());
    return QSize(qCeil(width) + m_padding.left() + m_padding.right(),
                 qCeil(std::max(metrics.height(), glyphSize)) + m_padding.top() + m_padding.bottom());
}

void DeskLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = m_hovered || isDown() ? Palette::accentHover() : Palette::accent();
    const QRectF inner = QRectF(rect()).marginsRemoved(m_padding);
    // Centres the symbol on the text's height: with an inner height of 16 its box starts 2.5 down.
    paintGlyph(painter, m_glyph, QRectF(inner.left(), inner.center().y() - glyphSize / 2, glyphSize, glyphSize), color);
    painter.setFont(textFont());
    painter.setPen(color);
    // Starts the text past the symbol and gap, the same 18 that sizeHint() counts.
    painter.drawText(inner.adjusted(glyphSize + spacing, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    paintFocusRing(painter, *this, QRectF(rect()), 4);
}

void DeskLink::enterEvent(QEnterEvent *event)
{
    // Remembered for paintEvent(), which picks the colour from it, hence the repaint on entering
    // and leaving.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DeskLink::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace scrivet
