/*
 * Plays fades, unrolls, arrivals and eased values, each driven by a QVariantAnimation that its
 * owner's dynamic property points to. That property is the shared state: it tells whether
 * something is playing and lets a newer call stop the older one. The widget transitions go through
 * play, which saves the maximum height, installs a graphics effect, animates and then restores the
 * widget. Plain values, scrolling among them, go through ease, where each name on an owner is a
 * separate slot.
 */
#include "design/Transitions.h"

#include "design/core/Motion.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace scrivet::transitions {

namespace {

constexpr const char *playingProperty = "scrivetTransition";
constexpr const char *targetProperty = "scrivetTransitionShows";
constexpr const char *maximumHeightProperty = "scrivetTransitionMaximumHeight";

// An unset property yields null. The property holds a plain pointer that does not notice deletion,
// so it has to be cleared whenever its animation ends or is replaced.
QVariantAnimation *playing(const QObject *owner, const char *name)
{
    return qobject_cast<QVariantAnimation *>(owner->property(name).value<QObject *>());
}

void stop(QObject *owner, const char *name)
{
    if (QVariantAnimation *running = playing(owner, name)) {
        // Disconnecting first keeps the old animation's handlers from running again, so a replaced
        // transition neither applies its end state nor calls its `done`.
        running->disconnect();
        running->stop();
        running->deleteLater();
    }
    owner->setProperty(name, QVariant());
}

bool canPlay(const QWidget *widget)
{
    return !reduceMotion() && widget->window()->isVisible();
}

// Paints a widget as it arrives: faded, moved toward its trailing edge and
// shrunk to `growFrom` of its size about its leading edge, each by as much
// as is left of the arrival.
class ArrivalEffect final : public QGraphicsEffect {
public:
    ArrivalEffect(double growFrom, QObject *parent) : QGraphicsEffect(parent), m_growFrom(growFrom) { }

    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }

    // Twice the width, because at progress 0 the widget is drawn a full width to the right of its
    // place; without the extra room that part would be clipped.
    QRectF boundingRectFor(const QRectF &rect) const override { return rect.adjusted(0, 0, rect.width(), 0); }

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
        // The share of the way still to go. At progress 0.25, a widget 200 wide is shifted by 150,
        // and with growFrom 0.8 it is drawn at 0.8 + 0.2 * 0.25 = 0.85 of its size.
        const double left = 1.0 - m_progress;
        const double scale = m_growFrom + (1.0 - m_growFrom) * m_progress;
        painter->save();
        // An overshooting curve can carry progress past 1; position and scale follow it, while
        // opacity stays in range.
        painter->setOpacity(painter->opacity() * std::clamp(m_progress, 0.0, 1.0));
        // The two translations around the scale keep the middle of the left edge as the fixed
        // point of the shrinking.
        painter->translate(bounds.left() + left * bounds.width(), bounds.center().y());
        painter->scale(scale, scale);
        painter->translate(-bounds.left(), -bounds.center().y());
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    double m_growFrom;
    double m_progress = 0.0;
};

// How a transition draws its widget on the way.
struct Look {
    // Reveals from the top edge as it comes, so what lies below slides.
    bool unroll = false;
    // Comes in from the trailing edge, growing from `growFrom` of its size.
    bool arrives = false;
    double growFrom = 1.0;
};

// Fades, drawn on the way as `look` says.
void play(QWidget *widget, bool shown, Look look, int durationMs, QEasingCurve::Type curve,
          const std::function<void()> &done = {})
{
    // Read before stop clears the property. A running transition toward the same state carries on
    // with its own duration, curve and `done`.
    const bool wasPlaying = isPlaying(widget);
    if (wasPlaying && widget->property(targetProperty).toBool() == shown)
        return;
    stop(widget, playingProperty);
    // This deletes the old effect, which the old animation's handlers point to, so the animation
    // must be stopped first.
    widget->setGraphicsEffect(nullptr);
    // The widget's own maximum height, kept while an unroll borrows it.
    if (!wasPlaying)
        widget->setProperty(maximumHeightProperty, widget->maximumHeight());
    // An interrupted unroll leaves a borrowed maximum on the widget, so the real one comes from
    // the property: a limit of 300 cut off at 40 is still saved as 300.
    const int maximumHeight = widget->property(maximumHeightProperty).toInt();
    widget->setMaximumHeight(maximumHeight);
    // Already in the requested state. An interrupted widget never counts as settled, since it is
    // still visible while fading out.
    const bool settled = !wasPlaying && widget->isHidden() != shown;
    // With nothing to animate, the end state is set and `done` runs before play returns.
    if (settled || !canPlay(widget) || durationMs <= 0) {
        widget->setVisible(shown);
        if (done)
            done();
        return;
    }
    QGraphicsOpacityEffect *fading = nullptr;
    ArrivalEffect *arriving = nullptr;
    if (look.arrives) {
        arriving = new ArrivalEffect(look.growFrom, widget);
        widget->setGraphicsEffect(arriving);
    } else {
        fading = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(fading);
    }
    // The full height of the unroll: a size hint of 80 under a maximum of 50 gives 50, so the
    // widget is 25 high at most halfway through.
    const int height = std::max(1, std::min(widget->sizeHint().height(), maximumHeight));
    auto *animation = new QVariantAnimation(widget);
    animation->setStartValue(shown ? 0.0 : 1.0);
    animation->setEndValue(shown ? 1.0 : 0.0);
    animation->setDuration(durationMs);
    animation->setEasingCurve(curve);
    const QPointer<QWidget> target(widget);
    const auto apply = [target, fading, arriving, look, height](double value) {
        if (!target)
            return;
        if (arriving)
            arriving->setProgress(value);
        else
            fading->setOpacity(value);
        // Both bounds matter for curves that overshoot: the height neither exceeds the full one
        // nor turns negative.
        if (look.unroll)
            target->setMaximumHeight(std::max(0, int(std::lround(std::min(value, 1.0) * height))));
    };
    QObject::connect(animation, &QVariantAnimation::valueChanged, widget,
                     [apply](const QVariant &value) { apply(value.toDouble()); });
    QObject::connect(animation, &QVariantAnimation::finished, widget, [target, shown, done, maximumHeight] {
        if (!target)
            return;
        // The transition is cleared and the widget restored before `done` runs, so `done` can
        // start another transition on the same widget.
        target->setProperty(playingProperty, QVariant());
        target->setGraphicsEffect(nullptr);
        target->setMaximumHeight(maximumHeight);
        target->setVisible(shown);
        if (done)
            done();
    });
    widget->setProperty(playingProperty, QVariant::fromValue<QObject *>(animation));
    widget->setProperty(targetProperty, shown);
    // The starting look is applied before the widget is shown, or it could appear for a moment at
    // full size and opacity.
    apply(shown ? 0.0 : 1.0);
    widget->setVisible(true);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

void fade(QWidget *widget, bool shown, int durationMs, QEasingCurve::Type curve)
{
    play(widget, shown, Look{}, durationMs, curve);
}

void fadeAndSlide(QWidget *widget, bool shown, int durationMs, QEasingCurve::Type curve,
                  const std::function<void()> &done)
{
    play(widget, shown, Look{true}, durationMs, curve, done);
}

void arrive(QWidget *widget, int durationMs, QEasingCurve::Type curve, double growFrom)
{
    play(widget, true, Look{true, true, growFrom}, durationMs, curve);
}

void reappear(QWidget *widget, int durationMs, QEasingCurve::Type curve)
{
    if (isPlaying(widget) || widget->isHidden() || !canPlay(widget) || durationMs <= 0)
        return;
    // play does nothing to a widget that is already shown, so it is hidden first to make the fade
    // run.
    widget->hide();
    play(widget, true, Look{}, durationMs, curve);
}

void ease(QObject *owner, const char *name, double from, double to, int durationMs, QEasingCurve::Type curve,
          const std::function<void(double)> &step)
{
    // Stopped even when the value is about to jump to its end, or the older ease would go on
    // overwriting it.
    stop(owner, name);
    const auto *widget = qobject_cast<const QWidget *>(owner);
    // The visibility check applies to widgets only; an ease on another kind of object plays
    // without it.
    if (reduceMotion() || durationMs <= 0 || (widget && !widget->window()->isVisible())) {
        step(to);
        return;
    }
    auto *animation = new QVariantAnimation(owner);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(durationMs);
    animation->setEasingCurve(curve);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [step](const QVariant &value) { step(value.toDouble()); });
    // A copy, because the finished handler runs after the caller's `name` may be gone.
    const QByteArray key(name);
    QObject::connect(animation, &QVariantAnimation::finished, owner,
                     [owner, key] { owner->setProperty(key.constData(), QVariant()); });
    owner->setProperty(name, QVariant::fromValue<QObject *>(animation));
    step(from);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool isEasing(const QObject *owner, const char *name)
{
    // Also false after an ease that jumped straight to its end, as no animation is stored for it.
    return playing(owner, name) != nullptr;
}

void scroll(QScrollBar *bar, int value, int durationMs, QEasingCurve::Type curve)
{
    const QPointer<QScrollBar> target(bar);
    // The fixed name makes a newer scroll of the same bar take over, starting from wherever the
    // bar is now.
    ease(bar, "scrivetScroll", bar->value(), value, durationMs, curve, [target](double at) {
        if (target)
            target->setValue(int(std::lround(at)));
    });
}

bool isPlaying(const QWidget *widget)
{
    return playing(widget, playingProperty) != nullptr;
}

} // namespace scrivet::transitions
