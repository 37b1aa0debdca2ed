/*
 * Keeps the automatic-check setting in memory, read once at construction, and writes changes
 * through to the preferences.
 */
#include "startup/AppUpdater.h"

namespace scrivet {

AppUpdater::AppUpdater(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_automaticallyChecks(preferences.boolValue(automaticChecksKey, false))
{
}

void AppUpdater::setAutomaticallyChecksForUpdates(bool on)
{
    // Compared before the assignment, which would make both equal.
    const bool changed = on != m_automaticallyChecks;
    m_automaticallyChecks = on;
    m_preferences.setValue(automaticChecksKey, on);
    if (changed)
        emit automaticallyChecksForUpdatesChanged();
}

} // namespace scrivet
