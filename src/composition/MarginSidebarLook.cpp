/*
 * Provides wrapped text and the scroll area that the margin's pages share. MarginText measures and
 * paints through the same line layout, so the height it reports for a width is the height its
 * lines take when drawn. Nothing is cached between the two: each call lays the text out afresh
 * from the current text, font and width.
 */
#include "composition/MarginSidebarLook_p.h"

#include "design/FocusRingOverlay.h"

#include <QPainter>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtMath>

namespace scrivet::detail {

namespace {

// Lays the text out in lines the font's height plus `spacing` apart; gives
// the height taken.
double layOutLines(QTextLayout &layout, double width, double spacing)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    bool first = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Setting the width is what breaks the line, so it must come before the height is read and
        // before the next line is created.
        line.setLineWidth(width);
        if (!first)
            y += spacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
        first = false;
    }
    layout.endLayout();
    return y;
}

} // namespace

MarginText::MarginText(const QString &text, const QFont &font, const QColor &color, double lineSpacing, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
    , m_lineSpacing(lineSpacing)
{
    setFont(font);
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MarginText::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    // New text may wrap to another number of lines, so the layout has to ask for the height again;
    // a repaint alone would keep the old one.
    updateGeometry();
    update();
}

int MarginText::heightForWidth(int width) const
{
    QTextLayout layout(m_text, font());
    // A width of zero or less is treated as 1. The height is rounded up so the last line is not
    // cut.
    return qCeil(layOutLines(layout, qMax(width, 1), m_lineSpacing));
}

QSize MarginText::sizeHint() const
{
    // The extra point keeps text at its natural width from wrapping through rounding: 150.2 asks
    // for 152. Longer text stops at 320 and gets the height it needs when wrapped there.
    const int width = qMin(qCeil(QFontMetricsF(font()).horizontalAdvance(m_text)) + 1, 320);
    return QSize(width, heightForWidth(width));
}

QSize MarginText::minimumSizeHint() const
{
    return QSize(40, QFontMetrics(font()).height());
}

void MarginText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(m_color);
    QTextLayout layout(m_text, font());
    layOutLines(layout, width(), m_lineSpacing);
    layout.draw(&painter, QPointF(0, 0));
}

QScrollArea *marginScrollArea(double spacing, QVBoxLayout *&column, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    new FocusRingOverlay(scroll, 0);
    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    // The page gets its layout before setWidget, as QScrollArea expects. The caller may go on
    // adding to the column afterwards, because the page is resizable.
    column = new QVBoxLayout(page);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(qRound(spacing));
    // Keeps short content at the top instead of spreading it over the height of the view.
    column->setAlignment(Qt::AlignTop);
    scroll->setWidget(page);
    // The scroll area fills its page's background; the card paints it.
    page->setAutoFillBackground(false);
    return scroll;
}

} // namespace scrivet::detail
