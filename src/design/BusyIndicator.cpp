/*
 * An endless animation counts a step through the twelve spoke positions, and each paint derives
 * the spokes' opacity from that step. Show and hide events start and stop it. With reduced motion
 * no animation is made, so m_turn stays null and the step stays 0.
 */
#include "design/BusyIndicator.h"

#include "design/core/Motion.h"
#include "design/core/Palette.h"

#include <QPainter>
#include <QVariantAnimation>

namespace scrivet {

BusyIndicator::BusyIndicator(QWidget *parent, int diameter, const QColor &color)
    : QWidget(parent)
    , m_color(color.isValid() ? color : Palette::inkMuted())
{
    setObjectName(QStringLiteral("busyIndicator"));
    setFixedSize(diameter, diameter);
    if (reduceMotion())
        return;
    m_turn = new QVariantAnimation(this);
    m_turn->setStartValue(0);
    // Ending at 12 rather than 11 gives each of the steps 0 to 11 an equal twelfth of the second;
    // 12 itself wraps to 0.
    m_turn->setEndValue(12);
    m_turn->setDuration(1000);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (value.toInt() % 12 != m_step) {
            m_step = value.toInt() % 12;
            update();
        }
    });
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    if (m_turn)
        m_turn->start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    if (m_turn)
        m_turn->stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    // Drawn at 12 points and scaled to the diameter.
    painter.scale(width() / 12.0, width() / 12.0);
    for (int i = 0; i < 12; ++i) {
        // How many spokes this one trails the leading one; adding 12 keeps the remainder from
        // going negative. At step 2, spoke 5 has age (2 - 5 + 12) % 12 = 9 and opacity 0.37.
        const int age = (m_step - i + 12) % 12;
        painter.setPen(QPen(withOpacity(m_color, 1.0 - age * 0.07), 1.3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -2.6), QPointF(0, -5.4));
        painter.rotate(30);
    }
}

} // namespace scrivet
