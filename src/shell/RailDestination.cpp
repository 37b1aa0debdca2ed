/*
 * Paints one button of the rail by hand and turns pointer, focus and current-page changes into
 * short eased transitions. Event handlers and setters move a few doubles through ease(), and
 * paintEvent() reads those doubles afresh on each repaint, so a change shows once update() has
 * run. The same handlers hand a RailGlyphState snapshot to the child RailGlyph, which runs its own
 * hover motion and asks for repaints through repaintNeeded. Showing and hiding the widget is
 * passed on too, since the glyph's endless flicker depends on it.
 */
#include "shell/RailDestination.h"

#include "design/FocusRing.h"
#include "design/core/Motion.h"
#include "design/core/Palette.h"

#include <QAccessible>
#include <QPainter>
#include <QVariantAnimation>

namespace scrivet {

namespace {

// Left inset of the square; with the 40 pt square and the same room on the right it makes up the
// 48 pt of sizeHint().
constexpr int dotRoom = 4;

// Mixes each channel linearly: t = 0 gives `from`, t = 1 gives `to`. Alpha is not carried over, so
// the result is opaque.
QColor blend(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

} // namespace

RailDestination::RailDestination(RailGlyph::Kind kind, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(new RailGlyph(kind, this))
{
    setFixedSize(sizeHint());
    // Reached from Tab only: a click moves the writer on and leaves the
    // keyboard where the new page puts it.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    connect(m_glyph, &RailGlyph::repaintNeeded, this, qOverload<>(&QWidget::update));
}

void RailDestination::setLabel(const QString &label)
{
    setToolTip(label);
    setAccessibleName(label);
}

void RailDestination::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    setAccessibleDescription(active ? QStringLiteral("Current page") : QString());
    m_glyph->setState(glyphState());
    // The state in this event names the flags that changed, not their new values, so `selected` is
    // set both when the page becomes current and when it stops being so.
    QAccessibleStateChangeEvent event(this, [] {
        QAccessible::State state;
        state.selected = true;
        return state;
    }());
    QAccessible::updateAccessibility(&event);
    update();
}

void RailDestination::setGlyphOpacity(double opacity)
{
    if (qFuzzyCompare(m_opacity, opacity))
        return;
    m_opacity = opacity;
    update();
}

void RailDestination::setGlyphScale(double scale, int durationMs)
{
    ease(m_scaleAnimation, m_scale, scale, durationMs);
}

void RailDestination::setBloom(bool shown, int durationMs)
{
    ease(m_bloomAnimation, m_bloom, shown ? 1.0 : 0.0, durationMs);
}

// Moves `value` to `to` from wherever it is now, so a reversal halfway does not jump: a hover left
// at 0.4 runs from 0.4 back to 0. The animation is created on first use and then reused for the
// same value.
void RailDestination::ease(QVariantAnimation *&animation, double &value, double to, int durationMs)
{
    // Stopped before the comparison: if the pointer leaves before the first step, the value still
    // equals its target 0, and a running animation would otherwise carry on to 1.
    if (animation)
        animation->stop();
    // qFuzzyCompare is relative and useless near zero, and 0 is a common target here, hence the +
    // 1 on both sides.
    if (qFuzzyCompare(value + 1, to + 1))
        return;
    // A hidden widget takes the final value at once, with nothing left to play when it appears.
    if (durationMs <= 0 || !isVisible()) {
        value = to;
        update();
        return;
    }
    if (!animation) {
        animation = new QVariantAnimation(this);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        // Captures the caller's double by reference, so `value` must be a member that lives as
        // long as this widget.
        connect(animation, &QVariantAnimation::valueChanged, this, [this, &value](const QVariant &v) {
            value = v.toDouble();
            update();
        });
    }
    animation->setDuration(durationMs);
    animation->setStartValue(value);
    animation->setEndValue(to);
    animation->start();
}

RailGlyphState RailDestination::glyphState() const
{
    // In the field order of RailGlyphState: hovered, focused, active, reduced motion.
    return {m_hovered, showsFocusRing(*this), m_active, reduceMotion()};
}

QColor RailDestination::currentInk() const
{
    return blend(Palette::inkMuted(), Palette::ink(), m_hoverInk);
}

void RailDestination::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 40 pt square, with room beside it for the current-page dot.
    const QRectF square(dotRoom, 0, 40, 40);
    if (m_focusRing > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(Palette::ochre(), 0.2 * m_focusRing));
        painter.drawRoundedRect(square, 8, 8);
    }
    if (m_bloom > 0) {
        // The radius of 22 passes the square by 2 pt at the sides, where the 4 pt margins hold it;
        // above and below, the widget's edge clips it.
        QRadialGradient bloom(square.center(), 22);
        bloom.setFocalRadius(2);
        bloom.setColorAt(0, withOpacity(Palette::accentDeep(), 0.3));
        bloom.setColorAt(1, withOpacity(Palette::accentDeep(), 0));
        painter.setOpacity(m_bloom);
        painter.setPen(Qt::NoPen);
        painter.setBrush(bloom);
        painter.drawEllipse(square.center(), 22, 22);
        painter.setOpacity(1);
    }
    // Scales about the square's centre. The restore afterwards keeps the dot free of the glyph's
    // opacity and scale.
    painter.save();
    painter.setOpacity(m_opacity);
    painter.translate(square.center());
    painter.scale(m_scale, m_scale);
    painter.translate(-square.center());
    m_glyph->paint(painter, QRectF(square.left() + 4, 4, 32, 32), currentInk(), Palette::panel());
    painter.restore();
    if (m_active) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::ochre());
        // Centred on the square's right edge: that edge is at 44, so the dot spans 41 to 47 within
        // the 48 pt width.
        painter.drawEllipse(QRectF(square.right() - 6 + 3, square.center().y() - 3, 6, 6));
    }
}

void RailDestination::enterEvent(QEnterEvent *event)
{
    // Set before glyphState() is called below, which reads it.
    m_hovered = true;
    ease(m_hoverAnimation, m_hoverInk, 1, 180);
    m_glyph->setState(glyphState());
    QAbstractButton::enterEvent(event);
}

void RailDestination::leaveEvent(QEvent *event)
{
    m_hovered = false;
    ease(m_hoverAnimation, m_hoverInk, 0, 180);
    m_glyph->setState(glyphState());
    QAbstractButton::leaveEvent(event);
}

void RailDestination::focusInEvent(QFocusEvent *event)
{
    ease(m_focusAnimation, m_focusRing, 1, 180);
    QAbstractButton::focusInEvent(event);
    // A focus change is only recorded by the glyph; its motion answers to hover alone.
    m_glyph->setState(glyphState());
}

void RailDestination::focusOutEvent(QFocusEvent *event)
{
    ease(m_focusAnimation, m_focusRing, 0, 180);
    QAbstractButton::focusOutEvent(event);
    m_glyph->setState(glyphState());
}

void RailDestination::showEvent(QShowEvent *event)
{
    m_glyph->setShown(true);
    QAbstractButton::showEvent(event);
}

void RailDestination::hideEvent(QHideEvent *event)
{
    m_glyph->setShown(false);
    QAbstractButton::hideEvent(event);
}

} // namespace scrivet
