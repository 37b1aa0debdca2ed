#include "shell/VoiceLabPulse.h"

#include "design/core/Motion.h"
#include "design/core/Palette.h"

#include <QPainter>
#include <QVariantAnimation>

namespace scrivet {

VoiceLabPulse::VoiceLabPulse(QWidget *parent) : QWidget(parent), m_breath(new QVariantAnimation(this))
{
    setFixedSize(16, 16);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // 1.4 s each way, eased in and out, for as long as it is shown.
    m_breath->setDuration(2800);
    m_breath->setStartValue(0.0);
    m_breath->setKeyValueAt(0.5, 1.0);
    m_breath->setEndValue(0.0);
    m_breath->setLoopCount(-1);
    // The dot is painted again only when its look moves on by a step too
    // small to see, not at every frame of the animation: an app left open
    // with the dot on screen stays nearly idle.
    connect(m_breath, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double eased = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(v.toDouble());
        const int step = qRound(eased * breathSteps);
        if (step == m_step)
            return;
        m_step = step;
        update();
    });
}

bool VoiceLabPulse::isBreathing() const
{
    return m_breath->state() == QAbstractAnimation::Running;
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
    if (!reduceMotion())
        m_breath->start();
    QWidget::showEvent(event);
}

void VoiceLabPulse::hideEvent(QHideEvent *event)
{
    m_breath->stop();
    QWidget::hideEvent(event);
}

} // namespace scrivet
