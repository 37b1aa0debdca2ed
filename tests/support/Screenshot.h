#pragma once

// Pictures of widgets for looking at, saved as "<name>.png" under
// SCRIVET_SCREENSHOT_DIR when it is set; without it nothing is written. Names
// start with the test folder ("design-…", "shell-…") so every folder's
// pictures can share one directory.

#include <QDir>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <QTest>
#include <QWidget>

namespace scrivet::test {

// The folder the pictures go to, made when missing; empty when none is set.
inline QString screenshotFolder()
{
    const QString dir = qEnvironmentVariable("SCRIVET_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    return dir;
}

inline void saveScreenshot(const QPixmap &picture, const QString &name)
{
    if (const QString dir = screenshotFolder(); !dir.isEmpty())
        picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// The widget as it paints now.
inline void screenshot(QWidget *widget, const QString &name)
{
    if (!screenshotFolder().isEmpty())
        saveScreenshot(widget->grab(), name);
}

// A whole window, which must be at the expected size (false otherwise, and
// nothing is saved), with the given open popovers, top-level windows of their
// own, drawn in where they stand on screen. Use as
// QVERIFY(windowScreenshot(...)).
[[nodiscard]] inline bool windowScreenshot(QWidget *window, const QSize &expected, const QString &name,
                                           const QList<QWidget *> &popovers = {})
{
    QPixmap shot = window->grab();
    if (shot.size() != expected) {
        qWarning("window is %dx%d, expected %dx%d", shot.width(), shot.height(), expected.width(), expected.height());
        return false;
    }
    if (screenshotFolder().isEmpty())
        return true;
    QPainter painter(&shot);
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    for (QWidget *popover : popovers) {
        if (popover && popover->isVisible())
            painter.drawPixmap(popover->mapToGlobal(QPoint(0, 0)) - origin, popover->grab());
    }
    painter.end();
    saveScreenshot(shot, name);
    return true;
}

// The widget four times its size, pixels kept sharp, for looking at small
// drawings.
inline void closeUp(QWidget *widget, const QString &name, int factor = 4)
{
    if (screenshotFolder().isEmpty())
        return;
    const QPixmap shot = widget->grab();
    saveScreenshot(shot.scaled(shot.size() * factor, Qt::KeepAspectRatio, Qt::FastTransformation), name);
}

} // namespace scrivet::test
