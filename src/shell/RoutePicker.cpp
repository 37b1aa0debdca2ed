/*
 * Draws a row of equal segments, one per choice, and lets the writer pick one by mouse or arrow
 * key. Each choice pairs the label shown with the value reported, and m_current is the index of
 * the filled segment. Clicks and keys both go through choose(), which emits chosen, while
 * setCurrentValue() moves the selection silently. Painting and hit testing share segmentRect(), so
 * what is drawn is what can be pressed.
 */
#include "shell/RoutePicker.h"

#include "design/FocusRing.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace scrivet {

namespace {

constexpr double segmentPadding = 12;
constexpr double pickerHeight = 28;

} // namespace

RoutePicker::RoutePicker(QList<QPair<QString, QString>> choices, QWidget *parent)
    : QWidget(parent)
    , m_choices(std::move(choices))
{
    // sizeHint() measures with this font and the painter starts out with it, so the labels fit the
    // width asked for.
    setFont(TextStyles::sans(12.5, QFont::Medium).font());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString RoutePicker::currentValue() const
{
    // An index outside the list yields an empty string.
    return m_choices.value(m_current).second;
}

void RoutePicker::setCurrentValue(const QString &value)
{
    // An unknown value leaves the selection as it is; if several choices share the value, the last
    // of them ends up current.
    for (int i = 0; i < m_choices.size(); ++i) {
        if (m_choices.at(i).second == value && i != m_current) {
            m_current = i;
            setAccessibleDescription(m_choices.at(i).first);
            update();
        }
    }
}

QSize RoutePicker::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double widest = 0;
    for (const auto &choice : m_choices)
        widest = std::max(widest, metrics.horizontalAdvance(choice.first));
    // All segments take the widest label's width: a widest of 50 with three choices gives (50 +
    // 24) * 3 + 4 = 226. The 4 is the 2 px rim that segmentRect() leaves on each side.
    return {static_cast<int>(std::ceil((widest + 2 * segmentPadding) * m_choices.size())) + 4,
            static_cast<int>(pickerHeight)};
}

QRectF RoutePicker::segmentRect(int index) const
{
    // The lower bound of 1 avoids dividing by zero when there are no choices.
    const double width = (this->width() - 4.0) / std::max<qsizetype>(1, m_choices.size());
    return {2 + index * width, 2, width, this->height() - 4.0};
}

void RoutePicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    // Inset by half a pixel so the 1 px border falls on whole pixels.
    track.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(track, Palette::panel());
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawPath(track);
    for (int i = 0; i < m_choices.size(); ++i) {
        const QRectF box = segmentRect(i);
        const bool chosen = i == m_current;
        if (chosen) {
            QPainterPath fill;
            fill.addRoundedRect(box, 4.5, 4.5);
            painter.fillPath(fill, Palette::accent());
        }
        painter.setPen(chosen ? Palette::surface() : Palette::inkSecondary());
        painter.drawText(box, Qt::AlignCenter, m_choices.at(i).first);
    }
    if (showsFocusRing(*this)) {
        painter.setPen(QPen(Palette::accentHover(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(track);
    }
}

void RoutePicker::choose(int index)
{
    // Also what stops the arrow keys at either end, as they pass m_current - 1 or + 1 unchecked.
    if (index < 0 || index >= m_choices.size())
        return;
    if (index != m_current) {
        m_current = index;
        setAccessibleDescription(m_choices.at(index).first);
        update();
    }
    // Emitted even when the current segment is chosen again, so receivers must accept repeats.
    emit chosen(m_choices.at(index).second);
}

void RoutePicker::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_choices.size(); ++i) {
        if (segmentRect(i).contains(event->position()))
            choose(i);
    }
}

void RoutePicker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left)
        choose(m_current - 1);
    else if (event->key() == Qt::Key_Right)
        choose(m_current + 1);
    else
        QWidget::keyPressEvent(event);
}

} // namespace scrivet
