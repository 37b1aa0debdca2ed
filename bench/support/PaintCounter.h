#pragma once

#include <QEvent>
#include <QObject>

// Counts the paints of the widget it filters.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};
