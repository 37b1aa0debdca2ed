/*
 * Builds the painted widgets and helpers that library screens are put together from: labels,
 * rules, a star, a button, a clickable area, a context menu, and column and scroll containers.
 * Colours and fonts come in as values and are kept in the widget's palette, font or members, which
 * painting reads later. The button's size hint and its painting add up the same look separately,
 * so a change to one has to be matched in the other. The functions that return widgets make them
 * with no parent unless one was passed, so the caller must place them.
 */
#include "library/screens/ShelfParts.h"

#include "design/DestructiveMenuItem.h"
#include "design/FocusRing.h"
#include "design/FocusRingOverlay.h"
#include "design/SymbolPainter.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QAction>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace scrivet::shelf {

TextStyle sans(double size, QFont::Weight weight, double tracking, bool serif)
{
    TextStyle style = TextStyles::sans(size, weight, serif ? FontDesign::serif : FontDesign::standard);
    style.tracking = tracking;
    return style;
}

TextStyle glyphic(double size)
{
    return TextStyle{TextStyles::facultyGlyphic, size, QFont::Normal, FontDesign::serif};
}

namespace {

// Puts the colour in the label's own palette and points its foreground role at it, so the text
// does not take a colour inherited from the parent.
void applyLabelLook(QLabel *label, const TextStyle &style, const QColor &color, bool italic)
{
    QFont font = style.font();
    font.setItalic(italic);
    label->setFont(font);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
    label->setForegroundRole(QPalette::WindowText);
}

} // namespace

QLabel *label(const QString &text, const TextStyle &style, const QColor &color, bool wraps, bool italic)
{
    auto *made = new QLabel(text);
    // QLabel's automatic format would read markup in the text as rich text; plain text shows it as
    // typed.
    made->setTextFormat(Qt::PlainText);
    made->setWordWrap(wraps);
    applyLabelLook(made, style, color, italic);
    return made;
}

ElidedLabel::ElidedLabel(const TextStyle &style, const QColor &color, bool italic, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    applyLabelLook(this, style, color, italic);
    // QLabel works out its width hint from the text already cut. Ignoring that hint leaves the
    // width to the layout, so the label can grow again and show more.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// Keeps the whole text apart from the cut one that text() returns. The tooltip is cleared too, so
// a caller who wants one sets it after this call.
void ElidedLabel::setFullText(const QString &text)
{
    m_text = text;
    setToolTip(QString());
    refit();
}

// Zero width lets a layout squeeze the label below the length of its text, while the height stays
// one line even when the text is empty.
QSize ElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refit();
}

void ElidedLabel::refit()
{
    const QString shown = fontMetrics().elidedText(m_text, Qt::ElideRight, std::max(width(), 1));
    // Setting a label's text can ask for a new layout, so an unchanged cut is left alone to keep a
    // resize from causing further passes.
    if (shown != text())
        setText(shown);
}

QWidget *rule(const QColor &color, bool vertical, QWidget *parent)
{
    auto *line = new QWidget(parent);
    fillBackground(line, color);
    // Fixes the thickness alone; the length comes from the layout.
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    return line;
}

StarMark::StarMark(const QColor &color, int size, QWidget *parent) : QWidget(parent), m_color(color), m_size(size)
{
    setFixedSize(size, size);
}

void StarMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    const double r = m_size / 2.0;
    // The four tips lie r from the centre, and each side is a curve whose control point sits close
    // to the centre, which pulls the sides inwards. At size 10, r is 5 and w is 1.4, so the
    // control points are 0.42 from the centre along each axis.
    const double w = r * 0.28;
    QPainterPath star;
    star.moveTo(c.x(), c.y() - r);
    star.quadTo(c.x() + w * 0.3, c.y() - w * 0.3, c.x() + r, c.y());
    star.quadTo(c.x() + w * 0.3, c.y() + w * 0.3, c.x(), c.y() + r);
    star.quadTo(c.x() - w * 0.3, c.y() + w * 0.3, c.x() - r, c.y());
    star.quadTo(c.x() - w * 0.3, c.y() - w * 0.3, c.x(), c.y() - r);
    painter.fillPath(star, m_color);
}

ShelfButton::ShelfButton(const QString &text, Look look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(std::move(look))
{
    setText(text);
    setAccessibleName(text);
    setFont(m_look.style.font());
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button but a click does not focus it, so using the mouse leaves the keyboard
    // focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ShelfButton::setLook(Look look)
{
    m_look = std::move(look);
    setFont(m_look.style.font());
    // Font, padding and symbols all feed the size hint, so the layout has to ask for it again.
    updateGeometry();
    update();
}

// Adds up label, symbols, gaps, underline and padding. A label 40 wide and 14 high with one symbol
// of 11, a gap of 6 and padding of 8 at the sides and 4 above and below gives 73 by 22, then one
// more pixel of width, so 74 by 22.
QSize ShelfButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double width = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    double height = metrics.height();
    for (Symbol symbol : {m_look.leading, m_look.trailing}) {
        if (symbol != Symbol::none) {
            width += m_look.symbolSize + (text().isEmpty() ? 0 : m_look.symbolGap);
            height = std::max(height, m_look.symbolSize);
        }
    }
    // A visible underline adds its gap and 1 for its thickness, 3 with the default gap; a
    // transparent one adds nothing.
    if (m_look.underline.alpha() > 0 || m_look.underlineGap > 0)
        height += m_look.underline.alpha() > 0 ? m_look.underlineGap + 1 : 0;
    return QSizeF(width + m_look.padding.left() + m_look.padding.right(),
                  height + m_look.padding.top() + m_look.padding.bottom())
        .toSize()
        .grownBy(QMargins(0, 0, 1, 0));
}

void ShelfButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the outline, which is stroked along the middle of the path,
    // within the widget's edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = m_look.radius.value_or(box.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    QColor fill = m_look.fill;
    if (fill.alpha() > 0 && (m_hover || isDown()))
        fill = fill.darker(isDown() ? 115 : 106);
    if (fill.alpha() > 0)
        painter.fillPath(shape, fill);
    if (m_look.outline.alpha() > 0) {
        painter.setPen(QPen(m_look.outline, m_look.outlineWidth));
        painter.drawPath(shape);
    }
    // Without a fill to darken, hovering strengthens the ink instead: an alpha of 0.7 becomes
    // 0.84, and an opaque ink stays as it is.
    QColor ink = m_look.text;
    if (!isEnabled())
        ink.setAlphaF(ink.alphaF() * 0.4);
    else if (fill.alpha() == 0 && m_hover)
        ink.setAlphaF(std::min(1.0, ink.alphaF() * 1.2));
    QColor symbolInk = m_look.symbolColor.isValid() ? m_look.symbolColor : ink;
    if (!isEnabled())
        symbolInk.setAlphaF(symbolInk.alphaF() * 0.4);
    const QRectF inner = QRectF(rect()).marginsRemoved(m_look.padding);
    const QFontMetricsF metrics(font());
    const double textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const double lineHeight = metrics.height();
    // Leaves out the strip for the underline, so label and symbols are centred in the space above
    // it.
    const double contentHeight =
        m_look.underline.alpha() > 0 ? inner.height() - m_look.underlineGap - 1 : inner.height();
    double x = inner.left();
    const double mid = inner.top() + contentHeight / 2;
    if (m_look.leading != Symbol::none) {
        paintSymbol(painter, m_look.leading,
                    QRectF(x, mid - m_look.symbolSize / 2, m_look.symbolSize, m_look.symbolSize), symbolInk);
        x += m_look.symbolSize + (text().isEmpty() ? 0 : m_look.symbolGap);
    }
    if (!text().isEmpty()) {
        painter.setFont(font());
        painter.setPen(ink);
        // The box is one wider than the measured text, so that rounding does not clip the last
        // letter; the size hint's extra pixel makes room for it.
        painter.drawText(QRectF(x, mid - lineHeight / 2, textWidth + 1, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
        if (m_look.underline.alpha() > 0)
            painter.fillRect(QRectF(x, inner.top() + contentHeight + m_look.underlineGap, textWidth, 1),
                             m_look.underline);
        x += textWidth + m_look.symbolGap;
    }
    if (m_look.trailing != Symbol::none)
        paintSymbol(painter, m_look.trailing,
                    QRectF(x, mid - m_look.symbolSize / 2, m_look.symbolSize, m_look.symbolSize), symbolInk);
    // The design system's ring, light inside so it shows on the dark fills
    // too, whenever the keyboard holds the button: also when it was handed
    // back to it, as the search does as it closes.
    paintFocusRing(painter, *this, box, radius);
}

void ShelfButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ShelfButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

PointerArea::PointerArea(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void PointerArea::enterEvent(QEnterEvent *event)
{
    emit entered();
    QWidget::enterEvent(event);
}

void PointerArea::leaveEvent(QEvent *event)
{
    // Forgets the press, so a later release cannot count as a click.
    m_pressed = false;
    emit left();
    QWidget::leaveEvent(event);
}

void PointerArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QWidget::mousePressEvent(event);
}

// A click needs a left press and a left release, both here, with the pointer still inside. The
// press is cleared before the signal goes out, so handlers find the area ready for the next one.
void PointerArea::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
    else
        QWidget::mouseReleaseEvent(event);
}

void offerPieceMenu(QWidget *widget, PieceMenu items)
{
    // The items are captured once and copied at each opening, so this menu stays bound to the
    // piece it was given.
    offerPieceMenu(widget, [items = std::move(items)] { return std::optional(items); });
}

// Call it once for a widget: a second call adds another connection, and one request would then
// open two menus. The functions in the items must be set, since calling an empty std::function
// throws.
void offerPieceMenu(QWidget *widget, std::function<std::optional<PieceMenu>()> itemsNow)
{
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, widget,
                     [widget, itemsNow = std::move(itemsNow)](const QPoint &at) {
                         const std::optional<PieceMenu> items = itemsNow();
                         if (!items)
                             return;
                         // popup() returns at once, so the menu must outlive this call: the widget
                         // owns it until it closes. The actions keep their own copies of the
                         // functions, as `items` is gone by then.
                         auto *menu = new QMenu(widget);
                         menu->setObjectName(QStringLiteral("pieceMenu"));
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         menu->addAction(symbolIcon(Symbol::arrowUpForwardSquare, Palette::ink()),
                                         QStringLiteral("Open"), widget, items->open);
                         menu->addAction(symbolIcon(items->moveSymbol, Palette::ink()), items->move, widget,
                                         items->moveAway);
                         menu->addSeparator();
                         QObject::connect(addDestructiveItem(menu, Symbol::trash, QStringLiteral("Move to Trash")),
                                          &QAction::triggered, widget, items->trash);
                         menu->popup(widget->mapToGlobal(at));
                     });
}

namespace {

// Keeps its one column at most `maxWidth` wide by widening its side margins.
class CentringHolder final : public QWidget {
public:
    explicit CentringHolder(int maxWidth, QWidget *parent) : QWidget(parent), m_maxWidth(maxWidth) { }

protected:
    // Shares the spare width between both sides: with a maximum of 720, a width of 1000 gives
    // margins of 140, and a width of 600 gives 0. It needs a layout to be installed before the
    // first resize.
    void resizeEvent(QResizeEvent *event) override
    {
        const int side = std::max(0, (width() - m_maxWidth) / 2);
        if (layout()->contentsMargins().left() != side) {
            layout()->setContentsMargins(side, 0, side, 0);
            // Lays the column out with the new margins now, not at a later event.
            layout()->activate();
        }
        QWidget::resizeEvent(event);
    }

private:
    int m_maxWidth;
};

} // namespace

QWidget *centredColumn(int maxWidth, QVBoxLayout **column, QWidget *parent)
{
    auto *outer = new CentringHolder(maxWidth, parent);
    *column = new QVBoxLayout(outer);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(0);
    return outer;
}

QScrollArea *scrollArea(QWidget *content, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so text wraps to it; with the horizontal bar off,
    // content that cannot get that narrow is cut at the side.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fillBackground(area->viewport(), Palette::paper());
    fillBackground(content, Palette::paper());
    // The scroll area takes ownership of the content here.
    area->setWidget(content);
    new FocusRingOverlay(area, 0);
    return area;
}

void fillBackground(QWidget *widget, const QColor &color)
{
    QPalette colors = widget->palette();
    colors.setColor(QPalette::Window, color);
    widget->setPalette(colors);
    // Qt does not paint a plain child widget's background by itself; this flag makes it fill with
    // the palette colour set above.
    widget->setAutoFillBackground(true);
}

} // namespace scrivet::shelf
