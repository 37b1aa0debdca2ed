/*
 * Paints a rounded frame behind a line edit and moves its border between a resting and a focused
 * stroke. Focus events reach showFocus, which sets m_border at once or runs m_animation between 0
 * (rest) and 1 (focus). Each animated value is turned into m_border and followed by a repaint;
 * paintEvent draws the frame from m_border, then QLineEdit draws the text over it.
 */
#include "design/TextField.h"

#include "design/core/Motion.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace scrivet {

namespace {

QColor blend(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

} // namespace

TextField::TextField(QWidget *parent) : QLineEdit(parent), m_border(ControlLook::fieldBorder(false))
{
    setFrame(false);
    const QMarginsF padding = ControlLook::fieldPadding;
    setTextMargins(padding.toMargins());
    setFont(TextStyles::textField().font());
    setAttribute(Qt::WA_MacShowFocusRect, false);
    applyPalette();

    m_animation.setDuration(ControlLook::focusAnimationMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        const Stroke rest = ControlLook::fieldBorder(false);
        const Stroke focus = ControlLook::fieldBorder(true);
        m_border = {blend(rest.color, focus.color, t), rest.width + (focus.width - rest.width) * t};
        update();
    });
}

void TextField::applyPalette()
{
    QPalette colors = palette();
    // An opaque base would let QLineEdit paint over the frame that paintEvent has just drawn.
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, Palette::ink());
    colors.setColor(QPalette::Disabled, QPalette::Text, withOpacity(Palette::ink(), ControlLook::disabledFieldOpacity));
    colors.setColor(QPalette::PlaceholderText, Palette::inkMuted());
    colors.setColor(QPalette::Highlight, Palette::selection());
    colors.setColor(QPalette::HighlightedText, Palette::ink());
    setPalette(colors);
}

void TextField::showFocus(bool focused)
{
    if (focused == m_focused)
        return;
    m_focused = focused;
    m_animation.stop();
    if (reduceMotion()) {
        m_border = ControlLook::fieldBorder(focused);
        update();
        return;
    }
    // Turns the current border width back into progress, so a change of focus halfway continues
    // from what is on screen: width 1.25 gives (1.25 - 1) / 0.5 = 0.5. The 1.0 and 0.5 mirror the
    // widths 1 and 1.5 in ControlLook::fieldBorder and must change with them.
    const double from = m_border.width > 1.0 ? (m_border.width - 1.0) / 0.5 : 0.0;
    m_animation.setStartValue(from);
    m_animation.setEndValue(focused ? 1.0 : 0.0);
    m_animation.start();
}

void TextField::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before QLineEdit::paintEvent opens its own on the same
        // widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(ControlLook::fieldOpacity(isEnabled()));
        // A stroke is centred on its path, so half its width is kept inside the widget: 0.75 for a
        // 1.5 border.
        const double inset = m_border.width / 2;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), ControlLook::cornerRadius,
                             ControlLook::cornerRadius);
        painter.fillPath(shape, ControlLook::fieldFill());
        painter.strokePath(shape, QPen(m_border.color, m_border.width));
    }
    QLineEdit::paintEvent(event);
}

void TextField::focusInEvent(QFocusEvent *event)
{
    showFocus(true);
    QLineEdit::focusInEvent(event);
}

void TextField::focusOutEvent(QFocusEvent *event)
{
    showFocus(false);
    QLineEdit::focusOutEvent(event);
}

void TextField::changeEvent(QEvent *event)
{
    // The frame's opacity depends on the enabled state.
    if (event->type() == QEvent::EnabledChange)
        update();
    QLineEdit::changeEvent(event);
}

} // namespace scrivet
