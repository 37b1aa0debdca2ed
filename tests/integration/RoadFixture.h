#pragma once

// The whole application as a writer starts it, for the road tests: a
// ScrivetApp and its windows over temporary folders, the fake Messages API
// server's URL with a key in the in-memory keyring, the scripted file panels,
// a scripted backup folder, reduce motion on and the manual clocks at hand.

#include "../startup/StartupFixture.h"
#include "FakeMessagesServer.h"
#include "ScriptedFileChooser.h"
#include "app/MainWindow.h"
#include "design/core/Motion.h"
#include "llm/LLMTransport.h"
#include "shell/AppWindows.h"
#include "shell/ContentView.h"
#include "shell/SettingsView.h"
#include "startup/AppServices.h"
#include "workspace/WorkspaceStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace scrivet::test {

class RoadFixture {
public:
    // `commandLine` is the command-line route the application is built with.
    explicit RoadFixture(std::unique_ptr<LLMRoute> commandLine = nullptr)
    {
        setReduceMotion(true);
        QDir().mkpath(backupFolder());
        ScrivetApp::Setup setup = startupSetup(folder.filePath(QStringLiteral("data")), false, secrets);
        setup.baseURL = server.baseURL();
        setup.commandLineRoute = std::move(commandLine);
        setup.fileChooser = chooser;
        setup.backupFolderPrompt = [this](QWidget *) -> std::optional<QString> {
            ++backupPrompts;
            return backupFolder();
        };
        secrets->write(AppIdentity::identifier, QStringLiteral("anthropic-api-key"), "sk-ant-road");
        clock = static_cast<ManualClock *>(setup.clock.get());
        waits = static_cast<ManualContinuousClock *>(setup.continuousClock.get());
        app = std::make_unique<ScrivetApp>(std::move(setup));
        windows = std::make_unique<AppWindows>(*app);
    }

    ~RoadFixture()
    {
        windows.reset();
        app.reset();
    }

    QString backupFolder() const { return folder.filePath(QStringLiteral("backup")); }
    QString storePath() const { return storeFile; }
    MainWindow &window() const { return windows->mainWindow(); }
    ContentView &content() const { return *windows->contentView(); }
    WorkspaceStore &workspace() const { return app->services()->workspace(); }

    // The window shown as a writer opens it.
    bool open()
    {
        windows->showMainWindow();
        if (!QTest::qWaitForWindowExposed(&window()))
            return false;
        storeFile = app->services()->sharedModelContext().path();
        return true;
    }

    // A widget of the main window (its sheets included) by object name.
    template <typename T = QWidget>
    T *find(const QString &name) const
    {
        if (T *found = window().findChild<T *>(name))
            return found;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            if (top->objectName() == name && qobject_cast<T *>(top))
                return qobject_cast<T *>(top);
            if (T *found = top->findChild<T *>(name))
                return found;
        }
        return nullptr;
    }

    // The visible widget of that name, waiting for it to show; null after
    // the wait.
    template <typename T = QWidget>
    T *await(const QString &name, int ms = 10000) const
    {
        T *found = nullptr;
        QTest::qWaitFor(
            [&] {
                found = visible<T>(name);
                return found != nullptr;
            },
            ms);
        return found;
    }

    template <typename T = QWidget>
    T *visible(const QString &name) const
    {
        for (T *each : window().findChildren<T *>(name))
            if (each->isVisible())
                return each;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top == &window())
                continue;
            if (top->objectName() == name && qobject_cast<T *>(top))
                return qobject_cast<T *>(top);
            for (T *each : top->findChildren<T *>(name))
                if (each->isVisible())
                    return each;
        }
        return nullptr;
    }

    // The workshop's room once it is a T, waiting for the route.
    template <typename T>
    T *room(int ms = 10000) const
    {
        T *found = nullptr;
        QTest::qWaitFor(
            [&] {
                found = windows->contentView() ? qobject_cast<T *>(content().room()) : nullptr;
                return found && found->isVisible();
            },
            ms);
        return found;
    }

    bool click(const QString &name)
    {
        // Laid out and enabled: a button just built may not have its size yet.
        QPointer<QWidget> button = await<QWidget>(name);
        if (!button || !QTest::qWaitFor([&] { return !button || (button->isEnabled() && !button->size().isEmpty()); }))
            return false;
        if (!button)
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }

    QTemporaryDir folder;
    FakeMessagesServer server;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<ScriptedFileChooser> chooser = std::make_shared<ScriptedFileChooser>();
    int backupPrompts = 0;
    ManualClock *clock = nullptr;
    ManualContinuousClock *waits = nullptr;
    std::unique_ptr<ScrivetApp> app;
    std::unique_ptr<AppWindows> windows;

private:
    QString storeFile;
};

} // namespace scrivet::test
