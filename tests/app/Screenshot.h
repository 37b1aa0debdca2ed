#pragma once

// Saves a widget's picture under SCRIVET_SCREENSHOT_DIR when it is set.

#include <QDir>
#include <QWidget>

namespace scrivet::test {

inline void screenshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("SCRIVET_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget->grab().save(QDir(dir).filePath(QStringLiteral("app-%1.png").arg(name)));
}

} // namespace scrivet::test
