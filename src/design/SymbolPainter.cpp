#include "design/SymbolPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>

namespace scrivet {

namespace {

// Paths are drawn in a 24 × 24 box and scaled.
constexpr double unit = 24;

QPainterPath checkPath()
{
    QPainterPath path;
    path.moveTo(6, 12.5);
    path.lineTo(10.2, 16.8);
    path.lineTo(18, 7.5);
    return path;
}

QPainterPath bubbles()
{
    QPainterPath path;
    // Front bubble, left, with a tail.
    path.addRoundedRect(QRectF(2, 4, 13, 10), 3.5, 3.5);
    path.moveTo(5, 14);
    path.lineTo(4, 18);
    path.lineTo(9, 14);
    // Back bubble, right.
    path.moveTo(17.5, 8);
    path.lineTo(19, 8);
    path.arcTo(QRectF(16, 8, 6, 6), 90, -90);
    path.lineTo(22, 15);
    path.arcTo(QRectF(16, 12, 6, 6), 0, -90);
    path.lineTo(20, 18);
    path.lineTo(20.5, 21.5);
    path.lineTo(16.5, 18);
    path.lineTo(12, 18);
    path.arcTo(QRectF(9, 15, 4, 3), 270, -45);
    return path;
}

QPainterPath pinHead()
{
    QPainterPath path;
    path.moveTo(8, 2.5);
    path.lineTo(16, 2.5);
    path.lineTo(15, 4.5);
    path.lineTo(15, 9.5);
    path.lineTo(18.5, 14);
    path.lineTo(5.5, 14);
    path.lineTo(9, 9.5);
    path.lineTo(9, 4.5);
    path.closeSubpath();
    return path;
}

QPainterPath document()
{
    QPainterPath path;
    path.moveTo(5, 3);
    path.lineTo(14, 3);
    path.lineTo(19, 8);
    path.lineTo(19, 21);
    path.lineTo(5, 21);
    path.closeSubpath();
    path.moveTo(14, 3);
    path.lineTo(14, 8);
    path.lineTo(19, 8);
    for (const double y : {12.0, 15.0, 18.0}) {
        path.moveTo(8, y);
        path.lineTo(16, y);
    }
    return path;
}

QPainterPath clockArrow()
{
    QPainterPath path;
    const QRectF ring(3.5, 3.5, 17, 17);
    path.arcMoveTo(ring, 160);
    path.arcTo(ring, 160, -300);
    // Hands.
    path.moveTo(12, 7.5);
    path.lineTo(12, 12);
    path.lineTo(15, 14);
    return path;
}

QPainterPath clockArrowHead()
{
    QPainterPath path;
    path.moveTo(1, 8);
    path.lineTo(4.2, 13.2);
    path.lineTo(8.2, 8.8);
    path.closeSubpath();
    return path;
}

QPainterPath trashBody()
{
    QPainterPath path;
    path.moveTo(6, 7);
    path.lineTo(7.2, 21);
    path.lineTo(16.8, 21);
    path.lineTo(18, 7);
    path.closeSubpath();
    return path;
}

QPainterPath trashLid()
{
    QPainterPath path;
    path.moveTo(3.5, 6.5);
    path.lineTo(20.5, 6.5);
    path.moveTo(9.5, 6.5);
    path.lineTo(10, 3.5);
    path.lineTo(14, 3.5);
    path.lineTo(14.5, 6.5);
    return path;
}

QPen strokePen(const QColor &color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace

void paintSymbol(QPainter &painter, Symbol symbol, const QRectF &box, const QColor &color)
{
    if (symbol == Symbol::none)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(box.width() / unit, box.height() / unit);
    // Thin strokes stay at least about one pixel wide at small sizes.
    const double line = std::max(1.9, 1.1 * unit / box.width());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(strokePen(color, line));

    switch (symbol) {
    case Symbol::none: break;
    case Symbol::checkmark:
        painter.setPen(strokePen(color, std::max(3.2, 1.4 * unit / box.width())));
        painter.drawPath(checkPath());
        break;
    case Symbol::circle: painter.drawEllipse(QRectF(2.5, 2.5, 19, 19)); break;
    case Symbol::checkmarkCircleFill: {
        QPainterPath disc;
        disc.addEllipse(QRectF(1.5, 1.5, 21, 21));
        QPainterPathStroker stroker;
        stroker.setWidth(2.8);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(disc.subtracted(stroker.createStroke(checkPath())));
        break;
    }
    case Symbol::bubbleLeftAndBubbleRight: painter.drawPath(bubbles()); break;
    case Symbol::pin:
    case Symbol::pinFill:
        if (symbol == Symbol::pinFill)
            painter.setBrush(color);
        painter.drawPath(pinHead());
        painter.drawLine(QPointF(12, 14), QPointF(12, 21.5));
        break;
    case Symbol::docText: painter.drawPath(document()); break;
    case Symbol::clockArrowCirclepath:
        painter.drawPath(clockArrow());
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(clockArrowHead());
        break;
    case Symbol::trash:
    case Symbol::trashFill:
        if (symbol == Symbol::trashFill) {
            painter.setBrush(color);
            painter.drawPath(trashBody());
        } else {
            painter.drawPath(trashBody());
            painter.drawLine(QPointF(10.3, 10), QPointF(10.6, 18));
            painter.drawLine(QPointF(13.7, 10), QPointF(13.4, 18));
        }
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(trashLid());
        break;
    }
    painter.restore();
}

QIcon symbolIcon(Symbol symbol, const QColor &color, int size)
{
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintSymbol(painter, symbol, QRectF(0, 0, size, size), color);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace scrivet
