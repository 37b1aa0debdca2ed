/*
 * Paints one symbol in a fixed-size widget, made taller by the drop so that the lowered symbol
 * still fits.
 */
#include "composition/MarginSymbol_p.h"

#include "design/SymbolPainter.h"

#include <QPainter>
#include <cmath>

namespace scrivet::detail {

MarginSymbol::MarginSymbol(Symbol symbol, double size, const QColor &color, double drop, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_size(size)
    , m_color(color)
    , m_drop(drop)
{
    // Rounded up so no fraction is cut off: size 10.5 with drop 1.5 gives 11 by 12.
    setFixedSize(int(std::ceil(size)), int(std::ceil(size + drop)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MarginSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbol(painter, m_symbol, QRectF(0, m_drop, m_size, m_size), m_color);
}

} // namespace scrivet::detail
