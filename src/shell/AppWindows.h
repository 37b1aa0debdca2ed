#pragma once

#include "shell/WritingBackupSetupSheet.h"
#include "shell/core/ScreenContext.h"
#include "shell/parts/ScreenRegistry.h"
#include "workspace/WorkspaceLocation.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QAction;

namespace scrivet {

class AppUpdater;
class ContentView;
class DeskWordImport;
class FileChooser;
class MainWindow;
class MaterialMapSheet;
class Project;
class ScrivetApp;
class SettingsView;
class SettingsViewModel;
class StoreRecoveryViewModel;
class WorkspaceFinishing;
class WorkspaceWordExport;
class WritingBackupSettingsModel;

// The application's two windows and its menu commands over a ScrivetApp:
// the main window (its content, the recovery screen when the store did not
// open, or the waiting screen while another program holds it) and the
// Settings window (Ctrl+,). Quitting, from the menu, the recovery or
// waiting screen, SIGTERM, SIGINT or the session manager, goes through
// quitApplication().
class AppWindows final : public QObject {
    Q_OBJECT

public:
    explicit AppWindows(ScrivetApp &app, QObject *parent = nullptr);
    ~AppWindows() override;

    MainWindow &mainWindow() const { return *m_mainWindow; }
    // The main window's content; none when the store did not open or is
    // still waited for.
    ContentView *contentView() const { return m_content; }
    // What the content's screens are built over; none when the store did not
    // open or is still waited for, and from the services' closing on.
    const ScreenContext *screenContext() const { return m_screenContext ? &*m_screenContext : nullptr; }
    // Where the screens are entered; an entry counts from the next route.
    ScreenRegistry &screenRegistry() { return m_screens; }
    // Made on first use; lives until the application quits.
    SettingsView &settingsWindow();
    QAction *action(const QString &objectName) const;

    void showMainWindow();
    void openSettings();
    // Brings the main window forward, for a second start.
    void activate();
    // The writer's quit (the menu, the recovery screen, closing the main
    // window; the session manager's logout takes the same path): the screens
    // shown first commit what the writer typed; then saves, and when changes
    // stay unsaved asks over the main window, with every service still in
    // place, whether to stay. Unless the writer stays, runs the application's
    // quit and ends the event loop.
    void quitApplication();
    // SIGTERM or SIGINT: ends the application after a last save attempt,
    // without asking; a quit sheet already open gives way.
    void terminate();
    // The sheet asking whether to stay, while a quit waits on it.
    QDialog *quitSheet() const { return m_quitSheet; }

    // The notice, at launch, of the text the last quit could not save; null
    // while none is open.
    QDialog *unsavedChangesNotice() const { return m_unsavedChangesNotice; }

    // The writing backup's setup sheet over the main window, offered at the
    // first appearance of each launch and on each change of screen, until the
    // writer chose a folder or declined; null while none is open.
    WritingBackupSetupSheet *backupSetupSheet() const { return m_backupSheet; }

signals:
    // The quit is decided (the writer quits with nothing left unsaved, or
    // quits anyway at the sheet; a termination request; the session's end):
    // the application's quit follows, at once or once the dialogs' loops
    // have ended, and nothing asks the writer again.
    void quitDecided();

private:
    // The main window's content for the store as it stands.
    void showStoreContent();
    // The store waited for opened or failed: its content, its commands and
    // the launch the first showing put off.
    void endStoreWait();
    void buildMenus();
    // The desk's Word link and the prompt sidebar's "Material Map".
    void openWordFile();
    void openMaterialMap(Project &project);
    // The first showing of the main window, or the end of the wait for the
    // store after it: the launch task, once.
    void launch();
    // Offers the backup setup sheet when no decision is stored and the
    // screen is not the Voice Lab onboarding.
    void offerBackupSetup();
    bool offersBackupSetup(WorkspaceLocation location) const;
    void presentBackupSetup();
    void presentUnsavedChangesNotice(bool thenOfferBackupSetup);
    // The writing backup's folder, asked over `parent` through the
    // application's panel; none when the writer cancels.
    std::optional<QString> promptForBackupFolder(QWidget *parent) const;
    // True when the writer, asked because changes stay unsaved, chose to
    // stay; `mayAsk` tells whether a sheet may be shown.
    bool writerStays(const std::function<bool()> &mayAsk);
    void endApplication();
    // Lets go of every window part that refers to the closing services.
    void releaseServices();
    // Made on first use when the store opened; null otherwise.
    WritingBackupSettingsModel *backupModel();
    void exportConversationToFile();

    ScrivetApp &m_app;
    std::unique_ptr<AppUpdater> m_updater;
    std::unique_ptr<StoreRecoveryViewModel> m_recovery;
    std::unique_ptr<SettingsViewModel> m_settingsModel;
    std::unique_ptr<WritingBackupSettingsModel> m_backupModel;
    std::unique_ptr<MainWindow> m_mainWindow;
    ContentView *m_content = nullptr;
    // The application's own panels, or the desktop's over the main window.
    std::shared_ptr<FileChooser> m_fileChooser;
    std::unique_ptr<WorkspaceWordExport> m_wordExport;
    std::unique_ptr<WorkspaceFinishing> m_finishing;
    ScreenRegistry m_screens;
    std::optional<ScreenContext> m_screenContext;
    QPointer<DeskWordImport> m_wordImport;
    QPointer<MaterialMapSheet> m_materialMap;
    std::unique_ptr<SettingsView> m_settingsWindow;
    QPointer<WritingBackupSetupSheet> m_backupSheet;
    QPointer<QDialog> m_quitSheet;
    QPointer<QDialog> m_unsavedChangesNotice;
    // The menu commands enabled only with the store.
    QList<QAction *> m_storeActions;
    bool m_launched = false;
    bool m_terminating = false;
};

} // namespace scrivet
