/*
 * Measures and paints small widgets: text that wraps and is cut to a number of lines, a symbol
 * button and a play circle. The text widget's reported height and its painting both go through
 * lines(), so the layout reserves room for the same breaks that are drawn. heightForWidth()
 * remembers the result for one width, and setText() discards it.
 */
#include "composition/FeedbackCardParts_p.h"

#include "design/SymbolPainter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

namespace scrivet::detail {

MarginClampedText::MarginClampedText(const QString &text, const QFont &font, const QColor &color, double lineSpacing,
                                     int maximumLines, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_font(font)
    , m_color(color)
    , m_lineSpacing(lineSpacing)
    , m_maximumLines(maximumLines)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void MarginClampedText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The cache is keyed by width alone, so without this reset a new text at an unchanged width
    // would get the old text's height.
    m_cachedWidth = -1;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void MarginClampedText::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    // Colour plays no part in measuring, so a repaint is enough and the layout is left alone.
    update();
}

void MarginClampedText::setClickable(bool clickable)
{
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Breaks the text with QTextLayout and gives each line the y of its top, not of its baseline. With
// a font height of 14 and a spacing of 3, three lines start at 0, 17 and 34, and `height` becomes
// 48. `height` may be null.
QList<MarginClampedText::Line> MarginClampedText::lines(double width, double *height) const
{
    QList<Line> result;
    const QFontMetricsF metrics(m_font);
    const double lineHeight = metrics.height();
    QTextLayout layout(m_text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1.0, width));
        QString text = m_text.mid(line.textStart(), line.textLength());
        // A limit of 0 never makes a line the last. With a limit of 2, result holds one line while
        // the second is made, so 1 + 1 == 2 marks it.
        const bool last = m_maximumLines > 0 && result.size() + 1 == m_maximumLines;
        if (last && line.textStart() + line.textLength() < m_text.size()) {
            // The last line starts from all the text that is left, not just its own piece, so that
            // eliding can fill the width. The ellipsis is added beforehand so that the line still
            // ends in one when the rest fits after simplified() has squeezed its whitespace.
            text = metrics.elidedText(m_text.mid(line.textStart()).simplified() + QStringLiteral("\u2026"),
                                      Qt::ElideRight, width);
        }
        while (text.endsWith(u'\n') || text.endsWith(u'\u2028'))
            text.chop(1);
        result.append({text, y});
        y += lineHeight + m_lineSpacing;
        if (last)
            break;
    }
    layout.endLayout();
    // y has already moved past the spacing below the final line, which is not part of the height.
    // With no lines, subtracting it would give a negative height.
    if (height)
        *height = result.isEmpty() ? 0 : y - m_lineSpacing;
    return result;
}

int MarginClampedText::heightForWidth(int width) const
{
    // There is a single entry: sizeHint() asks with its own width and so replaces the one a layout
    // asked for.
    if (width != m_cachedWidth) {
        double height = 0;
        lines(width, &height);
        m_cachedWidth = width;
        m_cachedHeight = int(std::ceil(height));
    }
    return m_cachedHeight;
}

QSize MarginClampedText::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    const double natural = metrics.horizontalAdvance(m_text);
    // Prefers a single line up to 280 wide and wraps beyond that. A natural width of 150.2 gives
    // 152 and one of 900 gives 281; the rounding up and the extra pixel keep a short text from
    // wrapping at its own hint.
    const int width = int(std::ceil(std::min(natural, 280.0))) + 1;
    return QSize(width, heightForWidth(width));
}

QSize MarginClampedText::minimumSizeHint() const
{
    return QSize(40, int(std::ceil(QFontMetricsF(m_font).height())));
}

void MarginClampedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    painter.setPen(m_color);
    const QFontMetricsF metrics(m_font);
    for (const Line &line : lines(width(), nullptr))
        painter.drawText(QPointF(0, line.y + metrics.ascent()), line.text);
}

void MarginClampedText::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must still be inside the widget, so dragging off before letting go cancels the
    // click.
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

FeedbackGlyphButton::FeedbackGlyphButton(Symbol symbol, double size, const QColor &color, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_size(size)
    , m_color(color)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize FeedbackGlyphButton::sizeHint() const
{
    // Leaves at least 4 pixels around the symbol on each side: a size of 12.5 gives 13 + 8 = 21.
    const int side = int(std::ceil(m_size)) + 8;
    return QSize(side, side);
}

void FeedbackGlyphButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = m_color;
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * 0.4);
    else if (isDown())
        color.setAlphaF(std::min(1.0, color.alphaF() * 1.4));
    const QRectF box(QRectF(rect()).center() - QPointF(m_size / 2, m_size / 2), QSizeF(m_size, m_size));
    paintSymbol(painter, m_symbol, box, color);
}

void paintFeedbackPlayCircle(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.save();
    const double side = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    QPen pen(color, std::max(1.0, side / 10));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen straddles the ellipse's edge, so half its width is taken off each side to keep the
    // stroke inside the square. A side of 20 gives a pen of 2 and an inset of 1.
    const double inset = pen.widthF() / 2;
    painter.drawEllipse(square.adjusted(inset, inset, -inset, -inset));
    QPainterPath triangle;
    const QPointF c = square.center();
    const double r = side * 0.22;
    triangle.moveTo(c.x() - r * 0.7, c.y() - r);
    triangle.lineTo(c.x() + r, c.y());
    triangle.lineTo(c.x() - r * 0.7, c.y() + r);
    triangle.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(triangle);
    painter.restore();
}

} // namespace scrivet::detail
