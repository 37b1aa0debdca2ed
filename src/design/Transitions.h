#pragma once

#include <QEasingCurve>
#include <functional>

class QObject;
class QScrollBar;
class QVariantAnimation;
class QWidget;

namespace scrivet::transitions {

// The screens' motion, each skipped under reduce motion: the end state is
// then set at once. A transition only plays while the widget's window is on
// screen; a newer transition of the same widget replaces a running one.

// Shows or hides `widget` by fading it in or out over `durationMs`.
void fade(QWidget *widget, bool shown, int durationMs, QEasingCurve::Type curve = QEasingCurve::InOutQuad);
// As `fade`, and the widget unrolls from its top edge as it comes (rolls up
// as it goes), so what lies below it slides with it. `done` runs once the
// widget has reached the requested state, not when a newer transition
// replaced this one.
void fadeAndSlide(QWidget *widget, bool shown, int durationMs, QEasingCurve::Type curve = QEasingCurve::InOutQuad,
                  const std::function<void()> &done = {});
// Shows `widget` as `fadeAndSlide` does while it also comes in from its
// trailing edge and grows from `growFrom` of its size, anchored at its
// leading edge.
void arrive(QWidget *widget, int durationMs, QEasingCurve::Type curve, double growFrom = 1.0);
// Fades a shown widget in afresh, as when its content changed; nothing
// while it is hidden or already in a transition.
void reappear(QWidget *widget, int durationMs, QEasingCurve::Type curve = QEasingCurve::InOutQuad);
// Eases a value from `from` to `to` over `durationMs`, calling `step` with
// each value; under reduce motion `step` runs once with `to`. The animation
// belongs to `owner`; a newer ease on the same owner and `name` replaces it.
void ease(QObject *owner, const char *name, double from, double to, int durationMs, QEasingCurve::Type curve,
          const std::function<void(double)> &step);
// Whether an `ease` of `owner` under `name` is playing.
bool isEasing(const QObject *owner, const char *name);
// Scrolls `bar` to `value` over `durationMs`.
void scroll(QScrollBar *bar, int value, int durationMs, QEasingCurve::Type curve = QEasingCurve::InOutQuad);
// Whether a transition of `widget` is playing.
bool isPlaying(const QWidget *widget);

} // namespace scrivet::transitions
