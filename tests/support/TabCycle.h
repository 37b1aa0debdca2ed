#pragma once

// The keyboard's walk round a window: the stops the Tab key visits, and
// whether each stop shows that it has the focus.

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <algorithm>

namespace scrivet::test {

// One stop of the walk, and whether it looked otherwise with the focus.
struct TabStop {
    QPointer<QWidget> widget;
    QString name;
    bool showsFocus = false;
};

// Whether `stop`, which has the focus, looks otherwise with it than without
// it: its place in the window pictured with the focus taken off it, and
// again once the focus is back, until it differs; a look that eases in
// differs by the end of its transition.
inline bool showsItsFocus(QWidget *stop)
{
    QWidget *window = stop->window();
    const QRect area = QRect(stop->mapTo(window, QPoint(0, 0)), stop->size()) & window->rect();
    stop->clearFocus();
    const QImage unfocused = window->grab(area).toImage();
    stop->setFocus(Qt::TabFocusReason);
    return QTest::qWaitFor([&] { return window->grab(area).toImage() != unfocused; }, 1000);
}

// The stops the Tab key visits in the active `window`, pressed from the
// widget that has the focus now (or from the window when none has), once
// round: each stop once, in order, the first being where the first Tab goes,
// each pictured as the key reaches it (showsItsFocus). The walk ends where it
// began, or at a stop the key does not leave, which ends the list.
inline QList<TabStop> walkTabCycle(QWidget *window)
{
    QList<TabStop> stops;
    const auto visited = [&stops](const QWidget *widget) {
        return std::any_of(stops.cbegin(), stops.cend(), [widget](const TabStop &s) { return s.widget == widget; });
    };
    for (int press = 0; press < 200; ++press) {
        QWidget *from = QApplication::focusWidget();
        QTest::keyClick(from ? from : window, Qt::Key_Tab);
        QWidget *at = QApplication::focusWidget();
        if (!at || at == from || visited(at))
            break;
        const QString name =
            at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : at->objectName();
        stops.append({at, name, showsItsFocus(at)});
    }
    return stops;
}

// The names of the stops, in the order the key reached them.
inline QStringList stopNames(const QList<TabStop> &stops)
{
    QStringList names;
    for (const TabStop &stop : stops)
        names.append(stop.name);
    return names;
}

// The names of the stops that showed no focus; empty when every stop showed
// where the keyboard is.
inline QStringList stopsShowingNoFocus(const QList<TabStop> &stops)
{
    QStringList unseen;
    for (const TabStop &stop : stops) {
        if (!stop.showsFocus)
            unseen.append(stop.name);
    }
    return unseen;
}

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
