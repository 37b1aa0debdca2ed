#pragma once

// The keyboard as tests press it: the Tab key as the window system sends it.

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace scrivet::test {

// Presses `key` with `modifiers` in `field`, as the keyboard sends it: with
// `text`, the tab character for Tab and Ctrl+Tab, none for Shift+Tab.
inline void pressTabKey(QWidget *field, int key = Qt::Key_Tab, Qt::KeyboardModifiers modifiers = {},
                        const QString &text = QStringLiteral("\t"))
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(field, &release);
}

} // namespace scrivet::test
