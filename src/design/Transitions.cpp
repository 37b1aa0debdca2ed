#include "design/Transitions.h"

#include "design/core/Motion.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWidget>
#include <cmath>

namespace scrivet::transitions {

namespace {

constexpr const char *playingProperty = "scrivetTransition";
constexpr const char *targetProperty = "scrivetTransitionShows";
constexpr const char *maximumHeightProperty = "scrivetTransitionMaximumHeight";

QVariantAnimation *playing(const QObject *owner, const char *name)
{
    return qobject_cast<QVariantAnimation *>(owner->property(name).value<QObject *>());
}

void stop(QObject *owner, const char *name)
{
    if (QVariantAnimation *running = playing(owner, name)) {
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

// Fades and, when `unroll`, reveals from the top edge.
void play(QWidget *widget, bool shown, bool unroll, int durationMs, QEasingCurve::Type curve,
          const std::function<void()> &done = {})
{
    const bool wasPlaying = isPlaying(widget);
    if (wasPlaying && widget->property(targetProperty).toBool() == shown)
        return;
    stop(widget, playingProperty);
    widget->setGraphicsEffect(nullptr);
    // The widget's own maximum height, kept while an unroll borrows it.
    if (!wasPlaying)
        widget->setProperty(maximumHeightProperty, widget->maximumHeight());
    const int maximumHeight = widget->property(maximumHeightProperty).toInt();
    widget->setMaximumHeight(maximumHeight);
    const bool settled = !wasPlaying && widget->isHidden() != shown;
    if (settled || !canPlay(widget) || durationMs <= 0) {
        widget->setVisible(shown);
        if (done)
            done();
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
    const int height = std::max(1, std::min(widget->sizeHint().height(), maximumHeight));
    auto *animation = new QVariantAnimation(widget);
    animation->setStartValue(shown ? 0.0 : 1.0);
    animation->setEndValue(shown ? 1.0 : 0.0);
    animation->setDuration(durationMs);
    animation->setEasingCurve(curve);
    const QPointer<QWidget> target(widget);
    const auto apply = [target, effect, unroll, height](double value) {
        if (!target)
            return;
        effect->setOpacity(value);
        if (unroll)
            target->setMaximumHeight(std::max(0, int(std::lround(value * height))));
    };
    QObject::connect(animation, &QVariantAnimation::valueChanged, widget,
                     [apply](const QVariant &value) { apply(value.toDouble()); });
    QObject::connect(animation, &QVariantAnimation::finished, widget, [target, shown, done, maximumHeight] {
        if (!target)
            return;
        target->setProperty(playingProperty, QVariant());
        target->setGraphicsEffect(nullptr);
        target->setMaximumHeight(maximumHeight);
        target->setVisible(shown);
        if (done)
            done();
    });
    widget->setProperty(playingProperty, QVariant::fromValue<QObject *>(animation));
    widget->setProperty(targetProperty, shown);
    apply(shown ? 0.0 : 1.0);
    widget->setVisible(true);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

void fade(QWidget *widget, bool shown, int durationMs, QEasingCurve::Type curve)
{
    play(widget, shown, false, durationMs, curve);
}

void fadeAndSlide(QWidget *widget, bool shown, int durationMs, QEasingCurve::Type curve,
                  const std::function<void()> &done)
{
    play(widget, shown, true, durationMs, curve, done);
}

void reappear(QWidget *widget, int durationMs, QEasingCurve::Type curve)
{
    if (isPlaying(widget) || widget->isHidden() || !canPlay(widget) || durationMs <= 0)
        return;
    widget->hide();
    play(widget, true, false, durationMs, curve);
}

void ease(QObject *owner, const char *name, double from, double to, int durationMs, QEasingCurve::Type curve,
          const std::function<void(double)> &step)
{
    stop(owner, name);
    const auto *widget = qobject_cast<const QWidget *>(owner);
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
    const QByteArray key(name);
    QObject::connect(animation, &QVariantAnimation::finished, owner,
                     [owner, key] { owner->setProperty(key.constData(), QVariant()); });
    owner->setProperty(name, QVariant::fromValue<QObject *>(animation));
    step(from);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool isEasing(const QObject *owner, const char *name)
{
    return playing(owner, name) != nullptr;
}

void scroll(QScrollBar *bar, int value, int durationMs, QEasingCurve::Type curve)
{
    const QPointer<QScrollBar> target(bar);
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
