#include "app/AppFolders.h"
#include "design/ScrivetFonts.h"
#include "design/core/Motion.h"
#include "shell/AppWindows.h"
#include "shell/StartFailureAlert.h"
#include "startup/AppIdentity.h"
#include "startup/DesktopMotion.h"
#include "startup/ScrivetApp.h"
#include "startup/SingleInstance.h"
#include "startup/TerminationSignals.h"

#include <QApplication>

using namespace scrivet;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Scrivet"));
    QApplication::setApplicationName(QStringLiteral("Scrivet"));
    QApplication::setApplicationVersion(AppIdentity::shortVersion());
    QGuiApplication::setDesktopFileName(AppIdentity::identifier);
    ScrivetFonts::registerApplicationFonts();

    const bool testHost = qEnvironmentVariableIsSet(AppIdentity::testHostVariable);
    if (!testHost)
        setReduceMotion(DesktopMotion::asksForLessMotion());

    // Claimed before the store is opened, so a second start never copies or
    // opens the store the first one holds. A test host's store is its own.
    std::unique_ptr<SingleInstance> oneInstance;
    if (!testHost) {
        try {
            oneInstance = std::make_unique<SingleInstance>(appSupportRoot());
        } catch (const FileError &error) {
            qWarning("%s", qUtf8Printable(QStringLiteral("[Scrivet] no single-instance lock: ") + error.description()));
        }
        if (oneInstance && !oneInstance->claim()) {
            if (!oneInstance->lastError())
                return 0;
            // No copy runs, yet the lock cannot be taken: the writer is told
            // why nothing opens, and how to mend it.
            startFailureAlert(*oneInstance->lastError())->exec();
            return 1;
        }
    }

    ScrivetApp app(ScrivetApp::Setup::system());
    AppWindows windows(app);
    if (oneInstance) {
        QObject::connect(oneInstance.get(), &SingleInstance::activationRequested, &windows, &AppWindows::activate);
        // Once the quit is decided, a later start waits for this process to
        // end rather than bringing forward a window that is going.
        QObject::connect(&windows, &AppWindows::quitDecided, oneInstance.get(),
                         [&app, instance = oneInstance.get()] { instance->beginQuitting(app.longestQuit()); });
    }
    // The watchdog lets a quit that took the request run as long as its
    // bounded waits add up to, as a later start waits for it.
    TerminationSignals::Watchdog watchdog;
    watchdog.quitWait = app.longestQuit();
    TerminationSignals termination(std::move(watchdog));
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &windows, &AppWindows::terminate);
    windows.showMainWindow();
    return application.exec();
}
