/*
 * Holds the motion state of one rail glyph as plain doubles and animates them when the pointer
 * enters or leaves. setState() stops what is running and starts the motion for the glyph's kind,
 * and each animation step writes its double and emits repaintNeeded. paint() then copies the
 * doubles into the matching drawing struct and changes nothing itself. The flame has a second
 * layer: hover eases its amplitude, while a separate endless cycle, started and stopped by
 * updateFlicker(), supplies the phase.
 */
#include "shell/RailGlyph.h"

#include "shell/RailGlyphShapes_p.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QPauseAnimation>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>
#include <utility>

namespace scrivet {

RailGlyph::RailGlyph(Kind kind, QObject *parent) : QObject(parent), m_kind(kind)
{
}

// Starts easing `value`, which must be a member because the steps write to it by reference.
// `easing` is a QEasingCurve::Type. The returned animation is already started, or waiting out its
// delay, and deletes itself when stopped, so use the pointer at once and do not keep it.
QVariantAnimation *RailGlyph::animate(double &value, double to, int durationMs, int delayMs, int easing)
{
    // Parented, so a glyph destroyed mid-motion takes its animations with it.
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(value);
    animation->setEndValue(to);
    animation->setDuration(durationMs);
    animation->setEasingCurve(static_cast<QEasingCurve::Type>(easing));
    connect(animation, &QVariantAnimation::valueChanged, this, [this, &value](const QVariant &v) {
        value = v.toDouble();
        // Lets the flicker begin as soon as the amplitude leaves 0 and end when it is back there;
        // for the other kinds this does nothing.
        updateFlicker();
        emit repaintNeeded();
    });
    QAbstractAnimation *run = animation;
    if (delayMs > 0) {
        // The group takes ownership of the animation, so only the group is tracked, stopped and
        // deleted.
        auto *group = new QSequentialAnimationGroup(this);
        group->addPause(delayMs);
        group->addAnimation(animation);
        // The start value is taken when the delay ends.
        connect(group, &QSequentialAnimationGroup::currentAnimationChanged, animation,
                [animation, &value](QAbstractAnimation *current) {
                    if (current == animation)
                        animation->setStartValue(value);
                });
        run = group;
    }
    m_running.append(run);
    // Drops the pointer before the deferred deletion. stop() ahead of the end emits no finished
    // signal, which is why stopAll() empties the list itself.
    connect(run, &QAbstractAnimation::finished, this, [this, run] { m_running.removeOne(run); });
    run->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

void RailGlyph::stopAll()
{
    const QList<QAbstractAnimation *> running = std::exchange(m_running, {});
    for (QAbstractAnimation *animation : running)
        animation->stop();
}

void RailGlyph::setState(const RailGlyphState &state)
{
    const bool hoverChanged = state.isHovered != m_state.isHovered;
    m_state = state;
    if (!hoverChanged)
        return;
    const bool hovered = state.isHovered;
    // Two animations must not write the same double. Stopping leaves each value where it was, and
    // the new motion sets out from there.
    stopAll();
    if (state.reducedMotion) {
        emit repaintNeeded();
        return;
    }
    switch (m_kind) {
    case Kind::feather:
        if (hovered) {
            animate(m_squiggleTrim, 1, 700, 350, QEasingCurve::OutCubic);
            // The wobble: five cubic keyframes ending at rest.
            auto *wobble = new QSequentialAnimationGroup(this);
            // Begins at the present angle, so coming back while the feather is still settling does
            // not make it jump. The five steps last 2600 ms in all.
            double from = m_featherTurn;
            const std::pair<double, int> keyframes[] = {{-3.0, 572}, {1.2, 598}, {-1.5, 598}, {2.0, 442}, {0.0, 390}};
            for (const auto &[to, ms] : keyframes) {
                auto *step = new QVariantAnimation;
                step->setStartValue(from);
                step->setEndValue(to);
                step->setDuration(ms);
                step->setEasingCurve(QEasingCurve::InOutCubic);
                connect(step, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                    m_featherTurn = v.toDouble();
                    emit repaintNeeded();
                });
                wobble->addAnimation(step);
                from = to;
            }
            // Registered by hand, as animate() does for its own runs, so that stopAll() can reach
            // the wobble.
            m_running.append(wobble);
            connect(wobble, &QAbstractAnimation::finished, this, [this, wobble] { m_running.removeOne(wobble); });
            wobble->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            animate(m_squiggleTrim, 0, 1100, 0, QEasingCurve::OutCubic);
            animate(m_featherTurn, 0, 1000, 0, QEasingCurve::InOutCubic);
        }
        break;
    case Kind::newDraft:
        // Lines start 200 ms apart. On hover they fill from the first, at 50, 250 and 450 ms, the
        // last ending at 1150 ms; on leaving they empty from the third, the first line ending at
        // 1750 ms.
        for (int line = 0; line < 3; ++line) {
            if (hovered)
                animate(m_lineTrims[line], 1, 700, 50 + 200 * line, QEasingCurve::OutCubic);
            else
                animate(m_lineTrims[2 - line], 0, 1300, 50 + 200 * line, QEasingCurve::InOutCubic);
        }
        break;
    case Kind::library:
        if (hovered) {
            animate(m_middleBookLift, 5, 700, 0, QEasingCurve::OutCubic);
        } else {
            // animate() takes only a curve type, and a Bezier curve also needs control points, so
            // Linear stands in until the curve is replaced below. Its segment must end at (1, 1)
            // for the book to land at 0.
            QVariantAnimation *fall = animate(m_middleBookLift, 0, 1500, 0, QEasingCurve::Linear);
            QEasingCurve curve(QEasingCurve::BezierSpline);
            curve.addCubicBezierSegment(QPointF(0.35, 0.05), QPointF(0.45, 1.0), QPointF(1, 1));
            fall->setEasingCurve(curve);
        }
        break;
    case Kind::voiceLab:
        if (hovered)
            animate(m_flickerAmplitude, 1, 400, 0, QEasingCurve::InCubic);
        else
            animate(m_flickerAmplitude, 0, 1400, 0, QEasingCurve::OutCubic);
        break;
    }
}

void RailGlyph::setShown(bool shown)
{
    m_shown = shown;
    updateFlicker();
}

// Keeps m_flicker non-null exactly while the flame is shown and its amplitude is above 0. After
// the pointer leaves, the cycle therefore goes on through the 1400 ms fade.
void RailGlyph::updateFlicker()
{
    if (m_kind != Kind::voiceLab)
        return;
    const bool wanted = m_shown && m_flickerAmplitude > 0;
    if (wanted == (m_flicker != nullptr))
        return;
    if (!wanted) {
        m_flicker->stop();
        m_flicker->deleteLater();
        m_flicker = nullptr;
        m_flickerPhase = 0;
        return;
    }
    // Phases 0 and 1 in turn, each change an ease-in-out of 0.475 s.
    auto *cycle = new QVariantAnimation(this);
    cycle->setDuration(950);
    cycle->setStartValue(0.0);
    cycle->setKeyValueAt(0.5, 1.0);
    cycle->setEndValue(0.0);
    cycle->setEasingCurve(QEasingCurve::Linear);
    // Loops without end, so it stops only through the branch above or with this object.
    cycle->setLoopCount(-1);
    connect(cycle, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        // Eased here because a curve on the animation itself would span the whole 950 ms rather
        // than each half. A raw 0.25 becomes 0.125.
        m_flickerPhase = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t);
        emit repaintNeeded();
    });
    m_flicker = cycle;
    cycle->start();
}

void RailGlyph::paint(QPainter &painter, const QRectF &frame, const QColor &ink, const QColor &railColor) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The glyph outlines are stroked only; a brush left on the painter would fill them.
    painter.setBrush(Qt::NoBrush);
    switch (m_kind) {
    case Kind::feather: detail::FeatherGlyph{m_squiggleTrim, m_featherTurn}.paint(painter, frame, ink); break;
    case Kind::newDraft:
        detail::NewDraftGlyph{m_lineTrims[0], m_lineTrims[1], m_lineTrims[2]}.paint(painter, frame, ink, railColor);
        break;
    case Kind::library: detail::LibraryGlyph{m_middleBookLift}.paint(painter, frame, ink); break;
    case Kind::voiceLab: detail::VoiceLabGlyph{m_flickerAmplitude, m_flickerPhase}.paint(painter, frame, ink); break;
    }
    painter.restore();
}

} // namespace scrivet
