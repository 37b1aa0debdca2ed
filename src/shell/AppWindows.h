#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class QAction;

namespace scrivet {

class AppUpdater;
class ContentView;
class DeskWordImport;
class FileChooser;
class Project;
class MainWindow;
class ScrivetApp;
class SettingsView;
class SettingsViewModel;
class StoreRecoveryViewModel;

// The application's two windows and its menu commands over a ScrivetApp:
// the main window (its content, or the recovery screen when the store did
// not open) and the Settings window (Ctrl+,). Quitting, from the
// menu, the recovery screen, SIGTERM, SIGINT or the session manager, goes
// through quitApplication().
class AppWindows final : public QObject {
    Q_OBJECT

public:
    explicit AppWindows(ScrivetApp &app, QObject *parent = nullptr);
    ~AppWindows() override;

    MainWindow &mainWindow() const { return *m_mainWindow; }
    // The main window's content; none when the store did not open.
    ContentView *contentView() const { return m_content; }
    // Made on first use; lives until the application quits.
    SettingsView &settingsWindow();
    QAction *action(const QString &objectName) const;

    void showMainWindow();
    void openSettings();
    // Brings the main window forward, for a second start.
    void activate();
    // Runs the application's quit; tells the writer once when the last save
    // failed; then ends the event loop.
    void quitApplication();

private:
    void buildMenus();
    // The desk's Word link and the prompt sidebar's "Material Map".
    void openWordFile();
    void openMaterialMap(Project &project);

    ScrivetApp &m_app;
    std::unique_ptr<AppUpdater> m_updater;
    std::unique_ptr<StoreRecoveryViewModel> m_recovery;
    std::unique_ptr<SettingsViewModel> m_settingsModel;
    std::unique_ptr<MainWindow> m_mainWindow;
    ContentView *m_content = nullptr;
    std::unique_ptr<FileChooser> m_fileChooser;
    QPointer<DeskWordImport> m_wordImport;
    std::unique_ptr<SettingsView> m_settingsWindow;
};

} // namespace scrivet
