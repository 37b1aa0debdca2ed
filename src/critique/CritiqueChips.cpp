/*
 * Draws two outlined buttons for the critique header and works out their fixed sizes. Setters
 * store new values and schedule a repaint; those that change text also call updateGeometry(),
 * because the Fixed size policy ties a chip's size to sizeHint(). Each sizeHint() adds up the same
 * paddings, icon sizes, gaps and text widths that its paintEvent() steps through from left to
 * right, so a measure changed in one must change in the other. Both leave 3 units free above the
 * outlined box, which puts boxes of equal height on one line.
 */
#include "critique/CritiqueChips.h"

#include "design/FocusRing.h"
#include "design/SymbolPainter.h"
#include "design/core/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace scrivet {

using namespace CritiqueParts;

namespace {

constexpr double padX = 10;
constexpr double padY = 5;
constexpr double nameLimit = 180;

// The path is pulled in by 0.25 on each side, half the pen's width, so the 0.5 stroke stays within
// the box and is not cut at the widget's edge.
void paintOutline(QPainter &painter, const QRectF &box, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), 4, 4);
    painter.setPen(QPen(withOpacity(color, 0.3), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

} // namespace

HeaderChip::HeaderChip(Image image, const QString &label, const QColor &tint, bool chevron, QWidget *parent)
    : QAbstractButton(parent)
    , m_image(image)
    , m_tint(tint)
    , m_chevron(chevron)
{
    setText(label);
    setAccessibleName(label);
    setFont(sans(11.5, QFont::Medium).font());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A badge needs no new layout: sizeHint() adds its 3 units whether or not one shows, so the chip
// keeps its size.
void HeaderChip::setBadge(bool badge)
{
    m_badge = badge;
    update();
}

void HeaderChip::setLabel(const QString &label)
{
    setText(label);
    setAccessibleName(label);
    updateGeometry();
    update();
}

void HeaderChip::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

void HeaderChip::setImage(Image image)
{
    m_image = image;
    update();
}

// A label 50 wide without a chevron gives 10 + 11 + 6 + 50 + 10 = 87, plus 3 at the right, so 90.
// A chevron adds its gap of 6 and its width of 8, for 104.
QSize HeaderChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double width = padX + 11 + 6 + metrics.horizontalAdvance(text()) + padX;
    if (m_chevron)
        width += 6 + 8;
    // Room for the badge beyond the corner.
    return QSizeF(width + 3, metrics.height() + 2 * padY + 3).toSize();
}

void HeaderChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 3, width() - 3, height() - 3);
    paintOutline(painter, box, m_tint);
    // Pressing darkens the icon, label and chevron, while the outline above keeps the plain tint.
    const QColor tint = isDown() ? m_tint.darker(125) : m_tint;
    double x = box.left() + padX;
    const QRectF icon(x, box.center().y() - 5.5, 11, 11);
    if (const Symbol *symbol = std::get_if<Symbol>(&m_image))
        paintSymbol(painter, *symbol, icon, tint);
    else
        paintGlyph(painter, std::get<Glyph>(m_image), icon, tint);
    x += 11 + 6;
    painter.setFont(font());
    painter.setPen(tint);
    const QFontMetricsF metrics(font());
    const double textWidth = metrics.horizontalAdvance(text());
    painter.drawText(QRectF(x, box.top(), textWidth + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    x += textWidth;
    if (m_chevron)
        paintSymbol(painter, Symbol::chevronDown, QRectF(x + 6, box.center().y() - 4, 8, 8), tint);
    if (m_badge) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::ochre());
        painter.drawEllipse(QRectF(box.right() - 3 + 2, box.top() - 3 - 2 + 2, 6, 6));
    }
    paintFocusRing(painter, *this, box, 4);
}

RecipientChip::RecipientChip(const CritiqueReaderChipText &text, QWidget *parent) : QAbstractButton(parent)
{
    setFont(sans(11.5, QFont::Medium).font());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setChipText(text);
}

void RecipientChip::setChipText(const CritiqueReaderChipText &text)
{
    m_text = text;
    setText(text.prefix + text.name + text.suffix);
    setAccessibleName(text.accessibleName());
    setToolTip(text.toolTip());
    updateGeometry();
    update();
}

QColor RecipientChip::color() const
{
    return m_text.hasReader ? Palette::accent() : withOpacity(Palette::ink(), 0.55);
}

// Only the name is shortened, so the prefix and suffix stay whole; text() still holds the full
// name.
QString RecipientChip::shownName() const
{
    return QFontMetricsF(font()).elidedText(m_text.name, Qt::ElideRight, nameLimit);
}

// A name 240 wide counts as 180, the width shownName() cuts to; one 90 wide counts in full.
QSize RecipientChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double width = padX + 9 + 6 + metrics.horizontalAdvance(m_text.prefix) +
        std::min(nameLimit, metrics.horizontalAdvance(m_text.name)) + metrics.horizontalAdvance(m_text.suffix) + padX;
    return QSizeF(width + 1, metrics.height() + 2 * padY + 3).toSize();
}

void RecipientChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 3, width(), height() - 3);
    const QColor color = isDown() ? this->color().darker(125) : this->color();
    paintOutline(painter, box, this->color());
    double x = padX;
    paintGlyph(painter, Glyph::person, QRectF(x, box.center().y() - 4.5, 9, 9), color);
    x += 9 + 6;
    painter.setFont(font());
    painter.setPen(color);
    const QFontMetricsF metrics(font());
    for (const QString &part : {m_text.prefix, shownName(), m_text.suffix}) {
        if (part.isEmpty())
            continue;
        // x advances by the measured width alone; the extra unit in the text rectangle only gives
        // the part room to draw.
        const double w = metrics.horizontalAdvance(part);
        painter.drawText(QRectF(x, box.top(), w + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, part);
        x += w;
    }
    paintFocusRing(painter, *this, box, 4);
}

} // namespace scrivet
