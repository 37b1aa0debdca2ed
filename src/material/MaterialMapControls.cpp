/*
 * Paints the material map's small controls: progress ring, capsule and close buttons, filter
 * chips, badges and fit cells. Each control keeps its own state, reports a size and draws itself
 * from the colours and text styles defined at the top. Where a control computes its size from its
 * content, sizeHint and paintEvent use the same gaps and paddings, so the two have to change
 * together. The button types draw their focus ring last, over the rest of their painting.
 */
#include "design/FocusRing.h"
#include "design/SymbolPainter.h"
#include "design/core/Motion.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "design/core/ToolTipText.h"
#include "material/MaterialMapControls_p.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace scrivet::detail {

// The map names its colours by role; these are the palette's members of the
// same values.
QColor MapColors::canvas()
{
    return Palette::paper();
}
QColor MapColors::surface()
{
    return Palette::surface();
}
QColor MapColors::well()
{
    return Palette::panel();
}
QColor MapColors::ink()
{
    return Palette::ink();
}
QColor MapColors::inkMuted()
{
    return Palette::inkSecondary();
}
// The names cross over here: this role takes the palette's inkMuted, while the map's own inkMuted
// takes inkSecondary. Swapping in the palette member of the same name would change the shade.
QColor MapColors::inkFaint()
{
    return Palette::inkMuted();
}
QColor MapColors::accent()
{
    return Palette::accent();
}
QColor MapColors::accentSoft()
{
    return Palette::accentHover();
}
QColor MapColors::amber()
{
    return Palette::ochre();
}
QColor MapColors::umber()
{
    return Palette::ochreDeep();
}
QColor MapColors::ruleStrong()
{
    return Palette::hairline();
}
QColor MapColors::rule()
{
    return Palette::shade();
}
QColor MapColors::plum()
{
    return Palette::plum();
}

// Builds on the shared sans style and sets only the tracking on top, so family and fallback
// choices stay in TextStyles.
TextStyle mapStyle(double size, QFont::Weight weight, FontDesign fallback, double tracking)
{
    TextStyle style = TextStyles::sans(size, weight, fallback);
    style.tracking = tracking;
    return style;
}

TextStyle mapSerif(double size)
{
    return {TextStyles::facultyGlyphic, size, QFont::Normal, FontDesign::serif};
}

namespace {

// Rounds the ends by half the height, so a 23 by 23 square becomes a circle and a 72 by 6 track
// gets ends of radius 3. Qt limits a radius to half the side, so a bar narrower than its height
// still draws as a small ellipse.
QPainterPath capsule(const QRectF &rect)
{
    QPainterPath path;
    const double radius = rect.height() / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Two arcs with arrow heads chasing each other round a circle.
void paintRecompute(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.save();
    QPen pen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF ring = box.adjusted(1.5, 1.5, -1.5, -1.5);
    // Qt measures arcs in sixteenths of a degree, counterclockwise from three o'clock. The two
    // arcs run from 20 to 160 and from 200 to 340 degrees, leaving gaps of 40 degrees between
    // them.
    painter.drawArc(ring, 20 * 16, 140 * 16);
    painter.drawArc(ring, 200 * 16, 140 * 16);
    const QPointF centre = ring.center();
    const double r = ring.width() / 2;
    // The heads sit where the arcs end, at 160 and 340 degrees.
    for (double degrees : {160.0, 340.0}) {
        const double radians = qDegreesToRadians(degrees);
        // The sine is subtracted because widget coordinates grow downwards while the arc angles
        // grow upwards.
        const QPointF tip(centre.x() + r * std::cos(radians), centre.y() - r * std::sin(radians));
        // The second head is the first turned by half a circle, so both of its offsets change
        // sign.
        const double side = degrees > 180 ? -1 : 1;
        painter.drawLine(tip, tip + QPointF(-2.2 * side, -1.2 * side));
        painter.drawLine(tip, tip + QPointF(0.6 * side, -2.4 * side));
    }
    painter.restore();
}

} // namespace

// The ring lets mouse events through, so a click on it inside a CapsuleButton still reaches the
// button. The timer is only prepared here; showEvent and hideEvent start and stop it.
ProgressRing::ProgressRing(const QColor &color, int size, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_size(size)
    , m_timer(new QTimer(this))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // A step of 30 degrees every 80 ms makes a full turn in 12 ticks, about 0.96 s. The modulo
        // takes 330 + 30 back to 0.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor faint = m_color;
    faint.setAlphaF(0.25f);
    painter.setPen(QPen(faint, 1.6));
    painter.drawEllipse(ring);
    painter.setPen(QPen(m_color, 1.6, Qt::SolidLine, Qt::RoundCap));
    // Subtracting the growing angle from 90 starts the arc at twelve o'clock and moves it
    // clockwise; the negative span draws 100 degrees in that same direction, over the faint full
    // circle.
    painter.drawArc(ring, (90 - m_angle) * 16, -100 * 16);
}

// Ticks run only while the ring is visible, so a hidden one causes no repaints. The motion setting
// is read at each showing; a change made while the ring is visible takes effect the next time it
// is shown.
void ProgressRing::showEvent(QShowEvent *event)
{
    if (!reduceMotion())
        m_timer->start();
    QWidget::showEvent(event);
}

void ProgressRing::hideEvent(QHideEvent *event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

// The ring exists from the start as a hidden child, in the colour the label will have for this
// look, so that show() only has to toggle it.
CapsuleButton::CapsuleButton(Look look, const TextStyle &style, const QMarginsF &padding, QWidget *parent)
    : PaintedButton(QString(), padding, parent)
    , m_look(look)
    , m_padding(padding)
    , m_ring(new ProgressRing(look == Look::filled ? MapColors::surface() : MapColors::accent(), 12, this))
{
    setFont(style.font());
    setCursor(Qt::PointingHandCursor);
    m_ring->hide();
}

// Sets the content, not the visibility: this overload hides QWidget::show() by name, so callers
// use setVisible() on a CapsuleButton. The label's width and the space before it can both change,
// hence updateGeometry() as well as update().
void CapsuleButton::show(const QString &text, Glyph glyph, bool busy)
{
    setText(text);
    setAccessibleName(text);
    m_glyph = glyph;
    m_busy = busy;
    m_ring->setVisible(busy);
    updateGeometry();
    update();
}

// Busy takes precedence over the glyph, as in paintEvent. With a label 60 wide and side paddings
// of 11, an outlined button asks for 60 + 11 + 6 + 22 = 99 with the glyph and 100 with the ring,
// which is one pixel wider. The height allows at least 12 for the ring even when the font is
// smaller.
QSize CapsuleButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double width = metrics.horizontalAdvance(text());
    const double gap = m_look == Look::filled ? 7 : 6;
    if (m_busy)
        width += 12 + gap;
    else if (m_glyph != Glyph::none)
        width += 11 + gap;
    return QSizeF(width + m_padding.left() + m_padding.right(),
                  std::max(metrics.height(), 12.0) + m_padding.top() + m_padding.bottom())
        .toSize();
}

void CapsuleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ControlState state = controlState();
    // The opacity covers what this painter draws. The ring is a child widget with its own painter,
    // so it keeps its full strength while a busy button is disabled and dimmed.
    painter.setOpacity(state.enabled ? (state.pressed ? 0.8 : 1.0) : 0.5);
    // The half-pixel inset centres the 1-pixel outline on the pixel grid and keeps it inside the
    // widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor content;
    if (m_look == Look::filled) {
        painter.fillPath(capsule(bounds), state.hovering ? Palette::accentDeep() : MapColors::accent());
        content = MapColors::surface();
    } else {
        if (state.hovering)
            painter.fillPath(capsule(bounds), withOpacity(MapColors::accent(), 0.06));
        painter.setPen(QPen(MapColors::ruleStrong(), 1));
        painter.drawPath(capsule(bounds));
        content = MapColors::accent();
    }
    const QRectF label = QRectF(rect()).marginsRemoved(m_padding);
    const double gap = m_look == Look::filled ? 7 : 6;
    double x = label.left();
    if (m_busy) {
        // The ring is placed during painting because its position follows the label box, which
        // depends on the current size. The 6 is half its height of 12.
        m_ring->move(int(x), int(label.center().y() - 6));
        x += 12 + gap;
    } else if (m_glyph == Glyph::recompute) {
        paintRecompute(painter, QRectF(x, label.center().y() - 5.5, 11, 11), content);
        x += 11 + gap;
    }
    painter.setPen(content);
    painter.setFont(font());
    painter.drawText(QRectF(x, label.top(), label.right() - x, label.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
    paintFocusRing(painter, *this, QRectF(rect()), height() / 2.0);
}

CloseButton::CloseButton(QWidget *parent) : PaintedButton(QString(), QMarginsF(6, 6, 6, 6), parent)
{
    setAccessibleName(QStringLiteral("Close"));
    setCursor(Qt::PointingHandCursor);
}

void CloseButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ControlState state = controlState();
    if (state.hovering)
        painter.fillPath(capsule(QRectF(rect())), withOpacity(MapColors::inkMuted(), 0.1));
    painter.setPen(QPen(MapColors::inkMuted(), 1.6, Qt::SolidLine, Qt::RoundCap));
    // At the hinted size of 23 the margins of 8 leave a cross 7 wide.
    const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(8, 8, 8, 8));
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
    paintFocusRing(painter, *this, QRectF(rect()), height() / 2.0);
}

FilterChip::FilterChip(const QString &text, QWidget *parent) : PaintedButton(text, QMarginsF(11, 5, 11, 5), parent)
{
    setCursor(Qt::PointingHandCursor);
    setFont(mapStyle(11.5).font());
}

// The early return spares a relayout when nothing changes. The selected weight is heavier and so
// usually wider, which is why the layout is told as well as the painter.
void FilterChip::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    setFont(mapStyle(11.5, selected ? QFont::DemiBold : QFont::Normal).font());
    updateGeometry();
    update();
}

void FilterChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_selected ? MapColors::accent() : MapColors::well();
    // Hovering changes only an unselected chip; a selected one keeps the accent fill.
    if (!m_selected && controlState().hovering)
        fill = MapColors::ruleStrong();
    painter.fillPath(capsule(QRectF(rect())), fill);
    painter.setPen(m_selected ? MapColors::surface() : MapColors::inkMuted());
    painter.setFont(font());
    painter.drawText(labelRect(), Qt::AlignCenter, text());
    paintFocusRing(painter, *this, QRectF(rect()), height() / 2.0);
}

// The upper-cased text is what is drawn, measured and returned by text(); the accessible name
// keeps the caller's spelling.
Badge::Badge(const QString &text, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_text(text.toUpper())
    , m_color(color)
{
    setFont(mapStyle(8.5, QFont::DemiBold, FontDesign::standard, 0.9).font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QSize Badge::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSizeF(metrics.horizontalAdvance(m_text) + 14, metrics.height() + 5).toSize();
}

void Badge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsule(QRectF(rect())), withOpacity(m_color, 0.12));
    painter.setPen(m_color);
    painter.setFont(font());
    painter.drawText(QRectF(rect()), Qt::AlignCenter, m_text);
}

// The cell is held by value, and the tooltip and accessible texts are taken from it once, so a
// changed score or reservation needs a new button.
FitCellButton::FitCellButton(const FitCell &cell, QWidget *parent)
    : PaintedButton(cell.label(), QMarginsF(6, 5, 6, 5), parent)
    , m_cell(cell)
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(plainToolTip(cell.helpText()));
    setAccessibleName(cell.accessibleName());
    setAccessibleDescription(cell.scoreDescription() + QStringLiteral(". ") + cell.accessibleHint());
}

QSize FitCellButton::sizeHint() const
{
    const QFontMetricsF label(mapStyle(8.5, QFont::DemiBold).font());
    const QFontMetricsF score(systemFont(FontDesign::standard, 9.5, QFont::Medium));
    // From top to bottom: margin 5, label, gap 4, bar 6, gap 4, percentage, margin 5. paintEvent
    // places its parts with the same numbers, and the 12 added to the track leaves 6 on each side.
    return QSizeF(trackWidth + 12, 5 + label.height() + 4 + 6 + 4 + score.height() + 5).toSize();
}

void FitCellButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The inset is half of the 1.5 pen, so the reservation frame is not cut off at the widget's
    // edge.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    // The filter's tint wins over the hover tint, while the reservation frame is drawn
    // independently of both.
    if (m_cell.isFiltered)
        painter.fillPath(frame, withOpacity(MapColors::well(), 0.7));
    else if (controlState().hovering)
        painter.fillPath(frame, withOpacity(MapColors::well(), 0.45));
    if (m_cell.isAssigned)
        painter.strokePath(frame, QPen(MapColors::amber(), 1.5));

    // The prompt's label, with a pin when the note is reserved here.
    const QFont labelFont = mapStyle(8.5, QFont::DemiBold, FontDesign::standard, 0.8).font();
    const QFontMetricsF labelMetrics(labelFont);
    const QColor labelColor = m_cell.isAssigned ? MapColors::umber() : MapColors::inkFaint();
    const double pinWidth = m_cell.isAssigned ? 7.5 + 3 : 0;
    const double labelWidth = labelMetrics.horizontalAdvance(m_cell.label());
    // Pin and label are centred as one group. In a cell 84 wide with a label of 20, the pin takes
    // 7.5 + 3 = 10.5, so it starts at (84 - 10.5 - 20) / 2 = 26.75 and the label at 37.25.
    double x = (width() - pinWidth - labelWidth) / 2;
    const double top = 5;
    if (m_cell.isAssigned)
        paintSymbol(painter, Symbol::pinFill, QRectF(x, top + (labelMetrics.height() - 7.5) / 2, 7.5, 7.5),
                    MapColors::umber());
    painter.setFont(labelFont);
    painter.setPen(labelColor);
    painter.drawText(QRectF(x + pinWidth, top, labelWidth + 2, labelMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_cell.label());

    // The bar.
    const double barTop = top + labelMetrics.height() + 4;
    const QRectF track((width() - trackWidth) / 2, barTop, trackWidth, 6);
    painter.fillPath(capsule(track), MapColors::well());
    // An absent score and a score of zero both leave the empty track; the percentage text below
    // still comes from the cell.
    if (m_cell.score && *m_cell.score > 0) {
        const QColor fill = m_cell.isStrong() ? MapColors::accent() : withOpacity(MapColors::accentSoft(), 0.7);
        QRectF bar = track;
        // The score acts as a fraction of the track: 0.5 fills 36 of the 72 pixels.
        bar.setWidth(trackWidth * *m_cell.score);
        painter.fillPath(capsule(bar), fill);
    }

    // The percentage.
    QFont scoreFont = systemFont(FontDesign::standard, 9.5, QFont::Medium);
    // Size and weight stay those of the system font; only the family changes, so that digits line
    // up from cell to cell. The style hint guides the substitute if no such family is found.
    scoreFont.setStyleHint(QFont::Monospace);
    scoreFont.setFamily(QStringLiteral("monospace"));
    painter.setFont(scoreFont);
    painter.setPen(MapColors::inkMuted());
    const QFontMetricsF scoreMetrics(scoreFont);
    painter.drawText(QRectF(0, track.bottom() + 4, width(), scoreMetrics.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                     m_cell.scoreText());
    paintFocusRing(painter, *this, QRectF(rect()), 4);
}

} // namespace scrivet::detail
