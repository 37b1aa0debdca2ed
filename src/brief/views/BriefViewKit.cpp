/*
 * Builds the labels, layouts, symbol marks and clickable areas that the brief views are put
 * together from. Body and display texts go through one shared function, which gives a wrapping
 * text a label that caches its heights; captions stay on one line and bypass it. Layouts have no
 * margins and may start without an owner, in which case their widgets get a parent once the layout
 * is placed in a widget's layout. The painted widgets draw from state set in their constructors,
 * and a changed rotation asks for a repaint.
 */
#include "brief/views/BriefViewKit_p.h"

#include "design/FocusRing.h"
#include "design/StyledLabel.h"
#include "design/SymbolPainter.h"
#include "design/core/ControlLook.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace scrivet::detail {

namespace {

// A wrapped text takes the height of its lines at the width it is given,
// never the taller height its size hint guesses at a narrower width, which
// would leave blank lines around it.
void briefLabelFollowsWidth(QLabel *label)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
}

// A label in a style; a wrapping one remembers its heights.
QLabel *briefStyledLabel(const QString &text, const TextStyle &style, const QColor &color, bool wraps, QWidget *parent)
{
    // Only a wrapped text's height depends on its width, so a one-line label needs neither the
    // cache nor the height-for-width policy.
    if (!wraps)
        return styledLabel(text, style, color, false, parent);
    QLabel *label = styleLabel(new WrappedTextLabel(parent), text, style, color, true);
    briefLabelFollowsWidth(label);
    return label;
}

} // namespace

// Searches the six remembered measures and lays the text out only on a miss. Texts are compared by
// storage address and length, not by character: the cached QString shares the label's buffer, so
// that address can't pass to another text while the entry lives. An equal text in a different
// buffer merely misses and is measured again.
int WrappedTextLabel::heightForWidth(int width) const
{
    const QString current = text();
    for (const Measure &measure : m_measures) {
        if (measure.width == width && measure.text.constData() == current.constData() &&
            measure.text.size() == current.size())
            return measure.height;
    }
    // A miss overwrites the slot filled longest ago; after slot 5 the index returns to 0.
    Measure &measure = m_measures[m_nextMeasure];
    m_nextMeasure = (m_nextMeasure + 1) % m_measures.size();
    measure = {current, width, QLabel::heightForWidth(width)};
    return measure.height;
}

// A new text needs no clearing, since it fails the comparison in heightForWidth. A new font, style
// or contents rectangle can change the height for the same text and width, so the cache is emptied
// before QLabel reacts and asks again.
bool WrappedTextLabel::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange: m_measures = {}; break;
    default: break;
    }
    return QLabel::event(event);
}

QLabel *briefLabel(const QString &text, double size, QFont::Weight weight, const QColor &color, bool wraps,
                   FontDesign fallback, QWidget *parent)
{
    return briefStyledLabel(text, TextStyles::sans(size, weight, fallback), color, wraps, parent);
}

QLabel *displayLabel(const QString &text, double size, const QColor &color, bool wraps, QWidget *parent)
{
    return briefStyledLabel(text, {TextStyles::facultyGlyphic, size, QFont::Normal, FontDesign::serif}, color, wraps,
                            parent);
}

QLabel *captionLabel(const QString &text, double size, double tracking, const QColor &color, QWidget *parent)
{
    TextStyle style = TextStyles::sans(size, QFont::DemiBold);
    style.tracking = tracking;
    return styledLabel(text.toUpper(), style, color, false, parent);
}

void makeSelectable(QLabel *label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
}

// Replaces the whole size policy, which also drops a height-for-width flag, so it suits one-line
// labels.
void useTabularDigits(QLabel *label)
{
    // This Qt has no font features; the sans face's figures are already of
    // one width, so the label only keeps its digits from being elided.
    label->setSizePolicy(QSizePolicy::Minimum, label->sizePolicy().verticalPolicy());
}

QWidget *rule(const QColor &color, QWidget *parent)
{
    auto *line = new FramedBox(0, color, Qt::transparent, 0, parent);
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

QVBoxLayout *column(int spacing, QWidget *owner)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout *row(int spacing, QWidget *owner)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QWidget *holder(QLayout *layout, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setLayout(layout);
    return widget;
}

SymbolMark::SymbolMark(Symbol symbol, double size, const QColor &color, QWidget *parent, double rotation)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_size(size)
    , m_color(color)
    , m_rotation(rotation)
{
    // Leaves at least one pixel on each side for soft edges: size 11.5 gives 12 + 2 = 14.
    const int side = int(std::ceil(size)) + 2;
    setFixedSize(side, side);
}

void SymbolMark::setRotation(double degrees)
{
    m_rotation = degrees;
    update();
}

void SymbolMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // The origin moves to the centre before the rotation, so the symbol turns about its own middle
    // and not about the widget's corner.
    painter.translate(centre);
    painter.rotate(m_rotation);
    paintSymbol(painter, m_symbol, QRectF(-m_size / 2, -m_size / 2, m_size, m_size), m_color);
}

ClickArea::ClickArea(std::function<void()> onClick, QWidget *parent) : QWidget(parent), m_onClick(std::move(onClick))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Room round what it holds for the focus ring.
    setContentsMargins(4, 2, 4, 2);
}

// Acts on release, and only if the pointer is still inside, so a press can be called off by
// dragging away.
void ClickArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
        m_onClick();
}

// A key that triggers the click stays accepted and goes no further. Other keys, or any key without
// a handler, go to QWidget, which passes them on to the parent.
void ClickArea::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && m_onClick)
        m_onClick();
    else
        QWidget::keyPressEvent(event);
}

void ClickArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFocusRing(painter, *this, QRectF(rect()), ControlLook::smallCornerRadius);
}

} // namespace scrivet::detail
