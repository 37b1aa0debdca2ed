#pragma once

#include "core/Preferences.h"

#include <QObject>

namespace scrivet {

// The updates setting of the Settings window. A Linux desktop application
// installed from packages is updated by its package manager, so nothing here
// ever looks for, downloads or runs an update: a check is never possible,
// and the automatic-check setting is only kept, under
// "automaticallyChecksForUpdates". Main thread only.
class AppUpdater final : public QObject {
    Q_OBJECT

public:
    static inline const QString automaticChecksKey = QStringLiteral("automaticallyChecksForUpdates");

    explicit AppUpdater(Preferences &preferences, QObject *parent = nullptr);

    // Always false: "Check Now" stays disabled.
    bool canCheckForUpdates() const { return false; }
    bool automaticallyChecksForUpdates() const { return m_automaticallyChecks; }
    // Stores the value also when it did not change; notifies only on a change.
    void setAutomaticallyChecksForUpdates(bool on);

signals:
    void automaticallyChecksForUpdatesChanged();

private:
    Preferences &m_preferences;
    bool m_automaticallyChecks;
};

} // namespace scrivet
