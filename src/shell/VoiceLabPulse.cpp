/*
 * Animates a small dot by stepping through a fixed number of looks, with a single-shot timer that
 * sleeps until the next look is due. The look follows from the time since the dot was shown, so
 * paintEvent needs only m_step and the stored picture of what lies beneath. An event filter on the
 * parent and siblings notices when that picture goes out of date and queues a new one. Showing the
 * dot takes the picture first and then starts the breath; hiding it stops the timer.
 */
#include "shell/VoiceLabPulse.h"

#include "design/core/Motion.h"
#include "design/core/Palette.h"

#include <QEasingCurve>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <vector>

namespace scrivet {

VoiceLabPulse::VoiceLabPulse(QWidget *parent) : QWidget(parent)
{
    setFixedSize(16, 16);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt then paints nothing behind the dot before paintEvent, which must therefore cover every
    // pixel itself; the picture in m_beneath does so.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_nextLook.setSingleShot(true);
    // Coarse timers may be off by about five percent, which would show as uneven steps.
    m_nextLook.setTimerType(Qt::PreciseTimer);
    connect(&m_nextLook, &QTimer::timeout, this, &VoiceLabPulse::breathe);
}

// The timer is armed again at the end of each breathe, so it runs for as long as the dot is
// animated and is idle while hidden or under reduce motion.
bool VoiceLabPulse::isBreathing() const
{
    return m_nextLook.isActive();
}

// Time is folded into a rise and a fall, eased, then rounded to a step. At 700 ms the swell is 700
// / 1400 = 0.5, which eases to 0.5 and gives look 8; 2100 ms gives 8 again on the way down, and
// 1400 ms gives the full 16.
int VoiceLabPulse::lookAt(int msIntoBreath)
{
    const int half = breathMs / 2;
    const int ms = msIntoBreath % breathMs;
    const double swell = ms < half ? double(ms) / half : double(breathMs - ms) / half;
    static const QEasingCurve easing(QEasingCurve::InOutQuad);
    return qRound(easing.valueForProgress(swell) * breathSteps);
}

int VoiceLabPulse::msUntilNextLook(int msIntoBreath)
{
    // The moments of a breath at which the look changes, found once.
    static const std::vector<int> changes = [] {
        std::vector<int> at;
        for (int ms = 1; ms <= breathMs; ++ms) {
            if (lookAt(ms) != lookAt(ms - 1))
                at.push_back(ms);
        }
        return at;
    }();
    const int ms = msIntoBreath % breathMs;
    // Strictly later than ms, so the wait is at least 1 ms and the timer can't spin at a moment of
    // change.
    const auto next = std::upper_bound(changes.begin(), changes.end(), ms);
    if (next != changes.end())
        return *next - ms;
    // Past the last change the wait runs into the next breath. The first change is at 175 ms, so
    // from 2700 ms it is 100 + 175 = 275 ms.
    return breathMs - ms + changes.front();
}

void VoiceLabPulse::breathe()
{
    // Read from the clock rather than counted up, so a late timer skips looks instead of slowing
    // the breath.
    const int ms = int(m_sinceStart.elapsed() % breathMs);
    const int step = lookAt(ms);
    if (step != m_step) {
        m_step = step;
        update();
    }
    m_nextLook.start(msUntilNextLook(ms));
}

// The parent and its other children: any of them may paint beneath the dot.
void VoiceLabPulse::watchBeneath()
{
    // Filters from an earlier call come off first, so a widget that has left the parent no longer
    // reports. The guarded pointers are null for widgets destroyed since.
    for (const QPointer<QWidget> &watched : std::as_const(m_watched)) {
        if (watched)
            watched->removeEventFilter(this);
    }
    m_watched.clear();
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    m_watched.append(parent);
    for (QObject *child : parent->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && widget != this && !widget->isWindow())
            m_watched.append(widget);
    }
    for (const QPointer<QWidget> &watched : std::as_const(m_watched))
        watched->installEventFilter(this);
}

// Renders the parent's own painting and every visible sibling below the
// dot, where the dot stands, into the picture the dot paints over.
void VoiceLabPulse::takeBeneath()
{
    // Cleared first, so a direct call also cancels a queued one, which finds the flag down and
    // returns.
    m_takeBeneathQueued = false;
    QWidget *parent = parentWidget();
    const qreal ratio = devicePixelRatioF();
    QPixmap beneath(size() * ratio);
    beneath.setDevicePixelRatio(ratio);
    beneath.fill(parent ? parent->palette().color(parent->backgroundRole()) : palette().color(backgroundRole()));
    if (parent) {
        // Rendering sends paint events to the very widgets being watched. Without this flag the
        // filter would answer each with another picture, without end.
        m_takingBeneath = true;
        const auto flagsFor = [](const QWidget *widget, QWidget::RenderFlags flags) {
            return widget->autoFillBackground() ? flags | QWidget::DrawWindowBackground : flags;
        };
        // Drawn without its children, which would include the dot itself; the loop adds those
        // beneath one by one, in stacking order.
        parent->render(&beneath, QPoint(), QRegion(geometry()), flagsFor(parent, {}));
        for (QObject *child : parent->children()) {
            if (child == this)
                break; // the rest stand above the dot
            auto *widget = qobject_cast<QWidget *>(child);
            if (!widget || widget->isWindow() || !widget->isVisible())
                continue;
            const QRect shared = widget->geometry() & geometry();
            if (shared.isEmpty())
                continue;
            // The target offset is relative to the dot, the source region to the sibling. With the
            // dot at (30, 80) and a 40 by 40 sibling at (20, 85), the shared part starts at (30,
            // 85): it is drawn at (0, 5) and read from (10, 0).
            widget->render(&beneath, shared.topLeft() - pos(), QRegion(shared.translated(-widget->pos())),
                           flagsFor(widget, QWidget::DrawChildren));
        }
        m_takingBeneath = false;
    }
    m_beneath = beneath;
}

// Out of the paint under way, which may be a rendering of the widgets
// beneath into a picture of their own.
void VoiceLabPulse::takeBeneathSoon()
{
    // Several paints in one pass of the event loop share a single new picture.
    if (m_takeBeneathQueued)
        return;
    m_takeBeneathQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_takeBeneathQueued)
                return;
            takeBeneath();
            update();
        },
        Qt::QueuedConnection);
}

// Only listens: it returns false on every path, so the watched widgets still get their events.
bool VoiceLabPulse::eventFilter(QObject *watched, QEvent *event)
{
    if (m_takingBeneath || !isVisible())
        return false;
    if (event->type() == QEvent::Paint) {
        auto *widget = static_cast<QWidget *>(watched);
        QRect painted = static_cast<QPaintEvent *>(event)->region().boundingRect();
        // A sibling's paint region is in its own coordinates, while geometry() is in the parent's.
        if (widget != parentWidget())
            painted.translate(widget->pos());
        if (painted.intersects(geometry()))
            takeBeneathSoon();
    } else if (watched == parentWidget() && event->type() == QEvent::ChildAdded &&
               static_cast<QChildEvent *>(event)->child()->isWidgetType()) {
        takeBeneathSoon();
        // The event can arrive while the child is still being constructed, so the watch list is
        // rebuilt from the event loop.
        QMetaObject::invokeMethod(this, &VoiceLabPulse::watchBeneath, Qt::QueuedConnection);
    }
    return false;
}

void VoiceLabPulse::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_beneath);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    const bool still = reduceMotion();
    const double p = still ? 0 : double(m_step) / breathSteps;
    // At full swell the radius is 6.5 * 1.2 = 7.8, just inside the 8 that half the widget allows,
    // so the halo isn't clipped.
    const double halo = 6.5 * (1 + 0.2 * p);
    const double core = 3.5 * (1 + 0.15 * p);
    painter.setBrush(withOpacity(Palette::inkSecondary(), still ? 0.1 : 0.04 + 0.1 * p));
    painter.drawEllipse(centre, halo, halo);
    painter.setBrush(withOpacity(Palette::inkSecondary(), still ? 0.75 : 0.55 + 0.4 * p));
    painter.drawEllipse(centre, core, core);
}

void VoiceLabPulse::showEvent(QShowEvent *event)
{
    if (m_watched.isEmpty())
        watchBeneath();
    // Taken directly rather than queued, so that the first paint already has a picture to draw.
    takeBeneath();
    if (!reduceMotion()) {
        m_sinceStart.start();
        breathe();
    }
    QWidget::showEvent(event);
}

void VoiceLabPulse::hideEvent(QHideEvent *event)
{
    m_nextLook.stop();
    QWidget::hideEvent(event);
}

void VoiceLabPulse::moveEvent(QMoveEvent *event)
{
    // A hidden dot can skip this, since showEvent takes a new picture anyway.
    if (isVisible())
        takeBeneathSoon();
    QWidget::moveEvent(event);
}

void VoiceLabPulse::resizeEvent(QResizeEvent *event)
{
    if (isVisible())
        takeBeneathSoon();
    QWidget::resizeEvent(event);
}

} // namespace scrivet
