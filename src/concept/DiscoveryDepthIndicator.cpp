/*
 * A new level changes the words at once, while the drawing follows through m_filled, the one value
 * paintEvent takes from the signal. During the easing the tooltip therefore already names the new
 * level while the segments are still on their way to it.
 */
#include "concept/DiscoveryDepthIndicator.h"

#include "design/Transitions.h"
#include "shell/parts/RoomColors.h"

#include <QPainter>
#include <algorithm>

namespace scrivet {

using namespace detail;

DiscoveryDepthIndicator::DiscoveryDepthIndicator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("discoveryDepthIndicator"));
    setAccessibleName(QStringLiteral("Discovery depth"));
    setFixedSize(sizeHint());
    // A default signal gives the tooltip and the accessible description their words before a real
    // one arrives.
    setSignal({});
}

QString DiscoveryDepthIndicator::levelWord(DiscoveryDepthSignal::Level level)
{
    switch (level) {
    case DiscoveryDepthSignal::Level::shallow: return QStringLiteral("still gathering");
    case DiscoveryDepthSignal::Level::emerging: return QStringLiteral("material building");
    case DiscoveryDepthSignal::Level::sufficient: return QStringLiteral("enough to draft from");
    }
    return {};
}

void DiscoveryDepthIndicator::setSignal(const DiscoveryDepthSignal &signal)
{
    // The comparison has to come before m_level is overwritten.
    const bool changed = signal.level != m_level;
    m_level = signal.level;
    setToolTip(QStringLiteral("Discovery depth \u2014 ") + levelWord(m_level));
    setAccessibleDescription(levelWord(m_level));
    // A repeated level starts no second easing. The fill aimed at below is the enumerator's number
    // plus one, so it depends on the order in which the levels are declared.
    if (!changed)
        return;
    // A change of level eases the segments over 0.6 s.
    transitions::ease(this, "depthFill", m_filled, int(m_level) + 1, 600, QEasingCurve::InOutQuad,
                      [this](double value) {
                          m_filled = value;
                          update();
                      });
}

void DiscoveryDepthIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // At a fill of 1.5 the three segments get shares of 1, 0.5 and 0.
    for (int i = 0; i < 3; ++i) {
        // A segment turns from grey to sage as the fill passes over it.
        const double sage = std::clamp(m_filled - i, 0.0, 1.0);
        const QColor from = RoomColors::grey(0.3);
        const QColor to = RoomColors::sage();
        painter.setBrush(QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * sage),
                                          float(from.greenF() + (to.greenF() - from.greenF()) * sage),
                                          float(from.blueF() + (to.blueF() - from.blueF()) * sage),
                                          float(from.alphaF() + (to.alphaF() - from.alphaF()) * sage)));
        // Each step of 17 is a segment of 14 and a gap of 3, so the last one ends at 48, the width
        // sizeHint gives.
        painter.drawRoundedRect(QRectF(i * 17, height() / 2.0 - 1.5, 14, 3), 1.5, 1.5);
    }
}

} // namespace scrivet
