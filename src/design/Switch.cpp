/*
 * Draws an on/off button by hand: its text at the left, the track against the right edge. The
 * checked state lives in QAbstractButton; a change arrives through toggled, which updates the
 * accessible description and repaints. The size hint, the track rectangle and the painting share
 * the same track measures, so a change to one size reaches all three.
 */
#include "design/Switch.h"

#include "design/FocusRing.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>

namespace scrivet {

namespace {
constexpr double regularTrackWidth = 26;
constexpr double regularTrackHeight = 15;
constexpr double miniTrackWidth = 21;
constexpr double miniTrackHeight = 12;
constexpr double gap = 6;
} // namespace

Switch::Switch(const QString &text, QWidget *parent) : QAbstractButton(parent), m_tint(Palette::accent())
{
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFont(TextStyles::sans(11.5).font());
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        setAccessibleDescription(on ? QStringLiteral("on") : QStringLiteral("off"));
        update();
    });
    // toggled fires only on a change, so the starting state is written here.
    setAccessibleDescription(QStringLiteral("off"));
}

void Switch::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

void Switch::setMini(bool mini)
{
    m_mini = mini;
    // The mini track changes the size hint, so the layout has to ask again before the repaint is
    // right.
    updateGeometry();
    update();
}

void Switch::setTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

double Switch::trackWidth() const
{
    return m_mini ? miniTrackWidth : regularTrackWidth;
}

double Switch::trackHeight() const
{
    return m_mini ? miniTrackHeight : regularTrackHeight;
}

QSize Switch::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The gap counts only when there is text, so a switch without a label is just the track and
    // its margin: 26 + 2 = 28 wide at the regular size.
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text()) + int(gap);
    return {textWidth + int(trackWidth()) + 2, std::max(metrics.height(), int(trackHeight()) + 2)};
}

QRectF Switch::trackRect() const
{
    // Leaves one unit free at the right edge and centres the track vertically.
    return {width() - trackWidth() - 1, (height() - trackHeight()) / 2.0, trackWidth(), trackHeight()};
}

void Switch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!text().isEmpty()) {
        painter.setFont(font());
        // Disabled wins over a set text colour; an invalid m_textColor means none was set.
        painter.setPen(!isEnabled() ? Palette::inkMuted() : m_textColor.isValid() ? m_textColor : Palette::ink());
        const QRectF textRect(0, 0, width() - trackWidth() - gap, height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    const QRectF track = trackRect();
    const double radius = track.height() / 2.0;
    QColor fill = isChecked() ? m_tint : Palette::hairline();
    if (!isEnabled())
        fill = withOpacity(fill, 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    if (!isChecked()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::shade(), 0.75));
        painter.drawRoundedRect(track.adjusted(0.4, 0.4, -0.4, -0.4), radius, radius);
    }
    // The knob keeps 1.5 clear on each side: a 15-high track gives a 12-wide knob, which travels
    // 26 - 12 - 3 = 11 from off to on.
    const double knob = track.height() - 3;
    const double x = isChecked() ? track.right() - knob - 1.5 : track.left() + 1.5;
    painter.setPen(QPen(withOpacity(Palette::ink(), 0.12), 0.5));
    painter.setBrush(Palette::paper());
    painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
    paintFocusRing(painter, *this, track.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5);
}

} // namespace scrivet
