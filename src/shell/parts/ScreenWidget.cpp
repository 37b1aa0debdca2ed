/*
 * Runs a screen's two hooks at most once each, guarded by two flags, and keeps the keyboard inside
 * the screen when its focused control goes away.
 */
#include "shell/parts/ScreenWidget.h"

#include <QApplication>
#include <QEvent>

namespace scrivet {

ScreenWidget::ScreenWidget(QWidget *parent) : QWidget(parent)
{
}

void ScreenWidget::leave()
{
    if (m_left)
        return;
    // Set before the hook runs, so a leave() called from within leaving() returns at once.
    m_left = true;
    leaving();
}

bool ScreenWidget::focusNextPrevChild(bool next)
{
    QWidget *focus = QApplication::focusWidget();
    const bool handedOn = isVisible() && focus && isAncestorOf(focus) && (!focus->isVisible() || !focus->isEnabled());
    if (!handedOn)
        return QWidget::focusNextPrevChild(next);
    QWidget *holder = focus->parentWidget();
    while (holder != this && (!holder->isVisible() || !holder->isEnabled()))
        holder = holder->parentWidget();
    holder->setFocus(Qt::OtherFocusReason);
    return true;
}

bool ScreenWidget::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // A screen left before its first show never gets appeared().
    if (event->type() == QEvent::Show && !m_appeared && !m_left) {
        m_appeared = true;
        appeared();
    }
    return handled;
}

} // namespace scrivet
