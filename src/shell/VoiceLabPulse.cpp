#include "shell/VoiceLabPulse.h"

#include "design/core/Motion.h"
#include "design/core/Palette.h"

#include <QEasingCurve>
#include <QPainter>

namespace scrivet {

VoiceLabPulse::VoiceLabPulse(QWidget *parent) : QWidget(parent)
{
    setFixedSize(16, 16);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_nextLook.setSingleShot(true);
    m_nextLook.setTimerType(Qt::PreciseTimer);
    connect(&m_nextLook, &QTimer::timeout, this, &VoiceLabPulse::breathe);
}

bool VoiceLabPulse::isBreathing() const
{
    return m_nextLook.isActive();
}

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
    const int look = lookAt(msIntoBreath);
    int ms = 1;
    while (ms < breathMs && lookAt(msIntoBreath + ms) == look)
        ++ms;
    return ms;
}

void VoiceLabPulse::breathe()
{
    const int ms = int(m_sinceStart.elapsed() % breathMs);
    const int step = lookAt(ms);
    if (step != m_step) {
        m_step = step;
        update();
    }
    m_nextLook.start(msUntilNextLook(ms));
}

void VoiceLabPulse::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    const bool still = reduceMotion();
    const double p = still ? 0 : double(m_step) / breathSteps;
    const double halo = 6.5 * (1 + 0.2 * p);
    const double core = 3.5 * (1 + 0.15 * p);
    painter.setBrush(withOpacity(Palette::inkSecondary(), still ? 0.1 : 0.04 + 0.1 * p));
    painter.drawEllipse(centre, halo, halo);
    painter.setBrush(withOpacity(Palette::inkSecondary(), still ? 0.75 : 0.55 + 0.4 * p));
    painter.drawEllipse(centre, core, core);
}

void VoiceLabPulse::showEvent(QShowEvent *event)
{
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

} // namespace scrivet
