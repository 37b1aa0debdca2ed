#pragma once

// Where a widget inside a scroll area's content shows in its view.

#include <QDebug>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <optional>

namespace scrivet::test {

// The widget's rectangle in the scroll area's view; none while it is
// missing or hidden.
inline std::optional<QRect> placeInView(const QScrollArea &scroll, const QWidget *widget)
{
    if (!widget || !widget->isVisible())
        return std::nullopt;
    return QRect(widget->mapTo(scroll.viewport(), QPoint(0, 0)), widget->size());
}

// Whether the view was scrolled to bring the widget to its top.
inline bool atTopOfView(const QScrollArea &scroll, const QWidget *widget)
{
    const std::optional<QRect> place = placeInView(scroll, widget);
    return place && place->top() == 0 && scroll.verticalScrollBar()->value() > 0;
}

// The widget's place, the view and the scroll position, for a failure.
inline QString describePlace(const QScrollArea &scroll, const QWidget *widget)
{
    const QScrollBar *bar = scroll.verticalScrollBar();
    return QDebug::toString(placeInView(scroll, widget).value_or(QRect())) + QStringLiteral(" in ") +
        QDebug::toString(scroll.viewport()->rect()) + QStringLiteral(" at ") + QString::number(bar->value()) +
        QStringLiteral(" of ") + QString::number(bar->maximum());
}

} // namespace scrivet::test
