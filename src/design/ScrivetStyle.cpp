/*
 * Restyles scroll bars, tool tips and focus frames on top of Fusion, and hands every other request
 * to it. Scroll bar geometry comes from one helper that both the hit areas and the painting use,
 * so the handle the pointer grabs is the one on screen. Colours are read from the palette
 * functions at paint time, except those that install and polish copy into Qt palettes.
 */
#include "design/ScrivetStyle.h"

#include "design/core/ControlLook.h"
#include "design/core/Palette.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolTip>

namespace scrivet {

namespace {

// The indicator's breadth, and the room kept between it and the edges.
constexpr int indicatorExtent = 9;
constexpr double indicatorInset = 2;
constexpr int shortestHandle = 28;

// The handle's place along a scroll bar without arrow buttons.
QRect handleRect(const QStyleOptionSlider &bar)
{
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const int length = horizontal ? bar.rect.width() : bar.rect.height();
    // Widened before subtracting, since the span between two int limits can overflow an int.
    const qint64 range = qint64(bar.maximum) - bar.minimum;
    int handle = length;
    // The handle takes the page's share of the whole: a 200 pixel bar over 0 to 300 with a page of
    // 100 gives 200 * 100 / 400 = 50. With no range the handle fills the bar, and a division by
    // zero is avoided when the page is zero too.
    if (range > 0)
        handle = int(qint64(length) * bar.pageStep / (range + bar.pageStep));
    // A long document still leaves a handle that can be grabbed. The inner minimum keeps the lower
    // bound from passing the upper one, which std::clamp requires: a 20 pixel bar gets a 20 pixel
    // handle.
    handle = std::clamp(handle, std::min(shortestHandle, length), length);
    // The handle travels only over the length it does not cover. In the 200 pixel example,
    // position 150 of 300 starts it at 75 of the 150 free pixels.
    const int start =
        QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition, length - handle, bar.upsideDown);
    return horizontal ? QRect(bar.rect.left() + start, bar.rect.top(), handle, bar.rect.height())
                      : QRect(bar.rect.left(), bar.rect.top() + start, bar.rect.width(), handle);
}

} // namespace

// The proxy takes ownership of the Fusion style.
ScrivetStyle::ScrivetStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void ScrivetStyle::install()
{
    // A repeated call leaves the installed style and the tool tip palette alone.
    if (qobject_cast<ScrivetStyle *>(QApplication::style()))
        return;
    // The application owns the style from here on.
    QApplication::setStyle(new ScrivetStyle);
    // Tool tips keep a palette of their own, so it is set apart from the application's.
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, Palette::surface());
    tips.setColor(QPalette::ToolTipText, Palette::ink());
    tips.setColor(QPalette::Window, Palette::surface());
    tips.setColor(QPalette::WindowText, Palette::ink());
    QToolTip::setPalette(tips);
}

int ScrivetStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_ScrollBarExtent)
        return indicatorExtent;
    if (metric == PM_ScrollBarSliderMin)
        return shortestHandle;
    if (metric == PM_ToolTipLabelFrameWidth)
        return 6;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int ScrivetStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                            QStyleHintReturn *returnData) const
{
    if (hint == SH_ScrollBar_ContextMenu)
        return false;
    if (hint == SH_ToolTipLabel_Opacity)
        return 255;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect ScrivetStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                                   const QWidget *widget) const
{
    // The cast gives null for a missing option or one of another type; such requests go to Fusion.
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const QRect handle = handleRect(*bar);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    switch (subControl) {
    case SC_ScrollBarSlider: return handle;
    case SC_ScrollBarGroove: return bar->rect;
    // The page areas are what the handle leaves free: a handle over 75 to 124 of a 200 pixel bar
    // leaves 0 to 74 before it and 125 to 199 after. At either end of its travel, one of them is
    // empty.
    case SC_ScrollBarSubPage:
        return horizontal ? QRect(bar->rect.topLeft(), QPoint(handle.left() - 1, bar->rect.bottom()))
                          : QRect(bar->rect.topLeft(), QPoint(bar->rect.right(), handle.top() - 1));
    case SC_ScrollBarAddPage:
        return horizontal ? QRect(QPoint(handle.right() + 1, bar->rect.top()), bar->rect.bottomRight())
                          : QRect(QPoint(bar->rect.left(), handle.bottom() + 1), bar->rect.bottomRight());
    // Arrow buttons get an empty rectangle, so they take no room and no clicks.
    default: return {};
    }
}

void ScrivetStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                      const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (bar->maximum <= bar->minimum)
        return;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    QRectF handle = handleRect(*bar);
    // The ends are inset twice as far as the sides. A vertical bar 9 wide draws an indicator 5
    // wide, and the shortest handle, 28, is drawn 20 long; the full handle still takes the
    // pointer.
    handle = horizontal ? handle.adjusted(indicatorInset * 2, indicatorInset, -indicatorInset * 2, -indicatorInset)
                        : handle.adjusted(indicatorInset, indicatorInset * 2, -indicatorInset, -indicatorInset * 2);
    const bool active = bar->state & (State_MouseOver | State_Sunken);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(withOpacity(Palette::ink(), active ? 0.35 : 0.18));
    // Half the breadth rounds the ends into semicircles.
    const double radius = (horizontal ? handle.height() : handle.width()) / 2;
    painter->drawRoundedRect(handle, radius, radius);
    painter->restore();
}

void ScrivetStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    if (element == PE_FrameFocusRect) {
        // The design system's ring, and only after keyboard navigation.
        if (!(option->state & State_KeyboardFocusChange))
            return;
        const Stroke ring = ControlLook::fieldBorder(true);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(ring.color, ring.width));
        // A stroke is centred on its path, so moving in by half its width keeps it inside the
        // rectangle.
        const double half = ring.width / 2;
        painter->drawRoundedRect(QRectF(option->rect).adjusted(half, half, -half, -half), 4, 4);
        painter->restore();
        return;
    }
    if (element == PE_PanelTipLabel) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(option->rect, Palette::surface());
        painter->setPen(QPen(Palette::hairline(), 1));
        painter->setBrush(Qt::NoBrush);
        // Half a pixel in, the one-wide line covers whole pixels; on the boundary, antialiasing
        // would smear it over two.
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ScrivetStyle::polish(QPalette &palette)
{
    // Fusion goes first, so that its changes cannot replace the tool tip colours set below.
    QProxyStyle::polish(palette);
    palette.setColor(QPalette::ToolTipBase, Palette::surface());
    palette.setColor(QPalette::ToolTipText, Palette::ink());
}

} // namespace scrivet
