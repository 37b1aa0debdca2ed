#include "concept/DiscoveryDepthIndicator.h"

#include "shell/parts/RoomColors.h"

#include <QPainter>

namespace scrivet {

using namespace detail;

DiscoveryDepthIndicator::DiscoveryDepthIndicator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("discoveryDepthIndicator"));
    setAccessibleName(QStringLiteral("Discovery depth"));
    setFixedSize(sizeHint());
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
    m_level = signal.level;
    setToolTip(QStringLiteral("Discovery depth \u2014 ") + levelWord(m_level));
    setAccessibleDescription(levelWord(m_level));
    update();
}

void DiscoveryDepthIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int filled = int(m_level);
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(i <= filled ? RoomColors::sage() : RoomColors::grey(0.3));
        painter.drawRoundedRect(QRectF(i * 17, height() / 2.0 - 1.5, 14, 3), 1.5, 1.5);
    }
}

} // namespace scrivet
