#include "shell/parts/ScreenWidget.h"

#include <QEvent>

namespace scrivet {

ScreenWidget::ScreenWidget(QWidget *parent) : QWidget(parent)
{
}

void ScreenWidget::leave()
{
    if (m_left)
        return;
    m_left = true;
    leaving();
}

bool ScreenWidget::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show && !m_appeared && !m_left) {
        m_appeared = true;
        appeared();
    }
    return handled;
}

} // namespace scrivet
