#include "design/Popover.h"

#include "design/core/Palette.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace scrivet {

namespace {

constexpr int arrowHeight = 8;
constexpr double arrowHalfWidth = 9;
constexpr double radius = 8;
// Room around the panel for its soft shadow.
constexpr int shadow = 6;

} // namespace

Popover::Popover(QWidget *content, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_content(content)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(content->accessibleName());
    content->setParent(this);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(content);
    setArrow(true, 0);
}

void Popover::setArrow(bool up, double x)
{
    m_arrowUp = up;
    m_arrowX = x;
    layout()->setContentsMargins(shadow, shadow + (up ? arrowHeight : 0), shadow, shadow + (up ? 0 : arrowHeight));
    update();
}

void Popover::placeAt(const QRect &anchor, const QRect &screen)
{
    setArrow(true, 0);
    adjustSize();
    const QSize size = sizeHint();
    const bool below =
        anchor.bottom() + size.height() <= screen.bottom() || anchor.top() - size.height() < screen.top();
    setArrow(below, 0);
    adjustSize();
    int x = anchor.center().x() - size.width() / 2;
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() - size.width()));
    const int y = below ? anchor.bottom() + 1 - shadow : anchor.top() - size.height() + shadow;
    move(x, y);
    const double arrowX = std::clamp<double>(anchor.center().x() - x, shadow + radius + arrowHalfWidth,
                                             size.width() - shadow - radius - arrowHalfWidth);
    setArrow(below, arrowX);
}

void Popover::popUp(QWidget *anchor)
{
    const QRect anchorGlobal(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QScreen *screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    placeAt(anchorGlobal, screen ? screen->availableGeometry() : QRect(0, 0, 4096, 4096));
    show();
    m_content->setFocus();
}

void Popover::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit closed();
}

void Popover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(shadow, shadow + (m_arrowUp ? arrowHeight : 0), -shadow,
                                                 -shadow - (m_arrowUp ? 0 : arrowHeight));
    QPainterPath shape;
    shape.addRoundedRect(panel, radius, radius);
    QPainterPath arrow;
    const double x = m_arrowX > 0 ? m_arrowX : panel.center().x();
    if (m_arrowUp) {
        arrow.moveTo(x - arrowHalfWidth, panel.top() + 0.5);
        arrow.lineTo(x, panel.top() - arrowHeight);
        arrow.lineTo(x + arrowHalfWidth, panel.top() + 0.5);
    } else {
        arrow.moveTo(x - arrowHalfWidth, panel.bottom() - 0.5);
        arrow.lineTo(x, panel.bottom() + arrowHeight);
        arrow.lineTo(x + arrowHalfWidth, panel.bottom() - 0.5);
    }
    arrow.closeSubpath();
    shape = shape.united(arrow).simplified();

    // A soft shadow: a few widening, fading outlines.
    for (int i = shadow; i >= 1; --i) {
        painter.strokePath(shape.translated(0, 1.5),
                           QPen(withOpacity(Palette::ink(), 0.018 * (shadow - i + 1)), i * 2.0));
    }
    painter.fillPath(shape, Palette::surface());
    painter.strokePath(shape, QPen(Palette::hairline(), 1));
}

} // namespace scrivet
