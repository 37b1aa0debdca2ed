/*
 * Measures and paints a capsule with a line of text and a chevron. runs() decides the text and its
 * colours from the segments, the open state and the open title, and both sizeHint() and
 * paintEvent() use it, so the size asked for matches what is drawn. The setters store their value,
 * then ask for a new layout and a repaint.
 */
#include "composition/HeaderPillLabel.h"

#include "composition/CompositionLook_p.h"
#include "design/FocusRing.h"
#include "design/SymbolPainter.h"

#include <QPainter>
#include <QPainterPath>

namespace scrivet {

using namespace detail;

namespace {

// sizeHint() adds these up and paintEvent() steps through them from left to right, so a new part
// has to be added in both.
constexpr double horizontalPadding = 11;
constexpr double pillVerticalPadding = 5;
constexpr double gap = 7;
constexpr double pillChevronSize = 7.5;

QFont pillFont()
{
    return roomLook::pontano(11.5, QFont::Medium);
}

} // namespace

HeaderPillLabel::HeaderPillLabel(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFont(pillFont());
}

void HeaderPillLabel::setSegments(const QList<HeaderPillSegment> &segments)
{
    if (segments == m_segments)
        return;
    m_segments = segments;
    // Painting uses runs(), so the button's own text only carries the plain form of the segments.
    setText(headerPillPlainText(segments));
    updateGeometry();
    update();
}

void HeaderPillLabel::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    // Opening can swap the segments for the open title, which changes the width as well as the
    // colours.
    updateGeometry();
    update();
}

void HeaderPillLabel::setOpenTitle(const std::optional<QString> &title)
{
    m_openTitle = title;
    updateGeometry();
    update();
}

// An open title, when set, replaces all the segments while open. Otherwise, segments "A" and "B",
// with B a warning, give three runs when closed: "A" in the foreground, a faint " · " and "B" in
// brown. When open, all three take the foreground.
QList<std::pair<QString, QColor>> HeaderPillLabel::runs() const
{
    QList<std::pair<QString, QColor>> runs;
    if (m_open && m_openTitle) {
        runs.append({*m_openTitle, QColor()});
        return runs;
    }
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        if (i > 0)
            runs.append({QStringLiteral(" · "), m_open ? QColor() : roomLook::faintInk()});
        runs.append({m_segments[i].text, !m_open && m_segments[i].isWarning ? roomLook::brown() : QColor()});
    }
    return runs;
}

QSize HeaderPillLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double textWidth = 0;
    for (const auto &run : runs())
        textWidth += metrics.horizontalAdvance(run.first);
    // The gap counts only when there is text before the chevron. A text width of 80 gives 22 + 80
    // + 7 + 7.5 = 116.5, rounded up to 117.
    const double width = horizontalPadding * 2 + textWidth + (textWidth > 0 ? gap : 0) + pillChevronSize;
    const double height = pillVerticalPadding * 2 + metrics.height();
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

// Uses the same capsule as paintEvent(), so a press in the empty corners of the widget's rectangle
// does not count.
bool HeaderPillLabel::hitButton(const QPoint &pos) const
{
    QPainterPath capsule;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    return capsule.contains(pos);
}

void HeaderPillLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    const QColor foreground = m_open ? roomLook::lightPaper() : roomLook::ink(0.78);
    if (m_open) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(roomLook::green());
    } else {
        painter.setPen(QPen(roomLook::rule(), 0.75));
        painter.setBrush(roomLook::ink(0.035));
    }
    painter.drawRoundedRect(box, radius, radius);

    painter.setFont(font());
    const QFontMetricsF metrics(font());
    double x = horizontalPadding;
    // drawText() takes a baseline, so the ascent is added to the top of the centred line: a height
    // of 26 with a font height of 16 and an ascent of 12 gives 5 + 12 = 17.
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    for (const auto &[text, color] : runs()) {
        painter.setPen(color.isValid() ? color : foreground);
        painter.drawText(QPointF(x, baseline), text);
        x += metrics.horizontalAdvance(text);
    }
    // x has moved only if some text was drawn; this matches the condition for the gap in
    // sizeHint().
    if (x > horizontalPadding)
        x += gap;
    QColor chevron = foreground;
    chevron.setAlphaF(chevron.alphaF() * (m_open ? 0.9f : 0.55f));
    paintSymbol(painter, m_open ? Symbol::chevronUp : Symbol::chevronDown,
                QRectF(x, (height() - pillChevronSize) / 2, pillChevronSize, pillChevronSize), chevron);
    if (hasFocus())
        paintFocusRing(painter, *this, box, radius);
}

} // namespace scrivet
