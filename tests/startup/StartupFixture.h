#pragma once

// A ScrivetApp over temporary folders: an in-memory keyring and preferences,
// manual clocks, and an environment that marks a test host or not.

#include "core/Preferences.h"
#include "llm/MemorySecretStore.h"
#include "startup/AppIdentity.h"
#include "startup/ScrivetApp.h"
#include "workspace/ContinuousClock.h"

#include <QTemporaryDir>
#include <memory>

namespace scrivet::test {

inline ScrivetApp::Setup
startupSetup(const QString &dataLocation, bool testHost,
             std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>())
{
    ScrivetApp::Setup setup;
    setup.files = FileManager(dataLocation);
    setup.secrets = std::move(secrets);
    setup.baseURL = QUrl(QStringLiteral("http://127.0.0.1:9"));
    setup.preferences = std::make_unique<MemoryPreferences>();
    setup.clock = std::make_unique<ManualClock>(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
    setup.continuousClock = std::make_unique<ManualContinuousClock>();
    // A test's other connection holds the store's lock on the test's own
    // thread: the quit's last save waits no longer than any other save.
    setup.lastSaveWaitAtQuit = std::chrono::milliseconds(10);
    if (testHost)
        setup.environment.insert(QString::fromLatin1(AppIdentity::testHostVariable), QString());
    return setup;
}

} // namespace scrivet::test
