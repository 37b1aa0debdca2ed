#pragma once

#include "app/FileManager.h"
#include "app/OpenLockWait.h"
#include "app/ScrivetStore.h"
#include "app/SideFileWrites.h"
#include "app/UnsavedChangesFile.h"
#include "core/Clock.h"
#include "core/Preferences.h"
#include "llm/LLMRoute.h"
#include "llm/SecretStore.h"
#include "workspace/ContinuousClock.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QWidget;

namespace scrivet {

class AppServices;
class FileChooser;
class LLMClient;
class MentorPresenceController;
class PieceSideFiles;
class RailCeremonyController;
class UnsavedChangesKeeper;
class UnsavedChangesRoom;

namespace store {
class Context;
}

// The application: everything made before the first window. Builds the one
// model client (HTTPS and the command-line route), the mentor presence, the
// rail's ceremony, tells
// whether the process hosts tests, opens the store and, when it opened, the
// services that need it; otherwise keeps the failure for the recovery screen.
// A store another program holds is tried again from the event loop, while
// the windows show that it waits. Once the wait has ended the outcome never
// changes during the process. Holds the menu commands' actions and the one
// ordered quit. Main thread only.
class ScrivetApp final : public QObject {
    Q_OBJECT

public:
    // What the application is built over; `system()` is the real machine.
    struct Setup {
        // Where the application folder lives.
        FileManager files;
        std::shared_ptr<SecretStore> secrets;
        QUrl baseURL;
        // The command-line route; none installs the `claude` tool's route.
        std::unique_ptr<LLMRoute> commandLineRoute;
        std::unique_ptr<Preferences> preferences;
        std::unique_ptr<Clock> clock;
        std::unique_ptr<ContinuousClock> continuousClock;
        // The process environment, read for the test-host check.
        QProcessEnvironment environment;
        // The file panels the windows ask the writer through; none asks
        // through the desktop's own panels over the main window.
        std::shared_ptr<FileChooser> fileChooser;
        // The panel in which the writer picks the writing backup's folder,
        // over the given window; none opens the desktop's folder chooser.
        std::function<std::optional<QString>(QWidget *parent)> backupFolderPrompt;
        // How long a quit waits, the windows gone, for the model work still
        // running for the pieces to land before it cancels it.
        std::chrono::milliseconds pieceWorkWaitAtQuit{5000};
        // How opening the store at launch waits for a lock another program
        // holds on it; the first try's wait comes before any window.
        OpenLockWait openLockWait;
        // How long the quit's saves, together, wait for a lock another
        // program holds on the store, as each try at opening it does.
        std::chrono::milliseconds lastSaveWaitAtQuit{5000};
        // The disk the side file of text a quit could not save is written
        // to; none writes through `files`.
        std::shared_ptr<const SideFileWrites> sideFileWrites;
        // Sets how long the store's next saves wait for that lock, as the
        // quit's saves go; none sets the store's busy timeout.
        std::function<void(store::Context &, std::chrono::milliseconds)> setStoreLockWait;
        // How long a quit waits, the store closed, for the background work
        // and the writes still running on the work and write pools before
        // it leaves them to end with the process.
        std::chrono::milliseconds backgroundPoolsWaitAtQuit{2000};

        static Setup system();
    };

    explicit ScrivetApp(Setup setup, QObject *parent = nullptr);
    ~ScrivetApp() override;

    // Exactly one of the two is present, unless the store is still waited
    // for or the quit came first.
    AppServices *services() const { return m_services.get(); }
    const std::optional<ScrivetStore::OpenFailure> &storeFailure() const { return m_storeFailure; }

    MentorPresenceController &mentorPresenceController() const { return *m_mentorPresenceController; }
    RailCeremonyController &railCeremony() const { return *m_railCeremony; }
    LLMClient &llmClient() const { return *m_llmClient; }
    const Clock &clock() const { return *m_setup.clock; }
    Preferences &preferences() const { return *m_setup.preferences; }
    bool isTestHost() const { return m_isTestHost; }
    // Whether another program holds the store and it is tried again.
    bool isWaitingForStore() const { return m_storeOpening.has_value(); }
    // The setup's file panels and backup-folder panel; none for the desktop's.
    const std::shared_ptr<FileChooser> &fileChooser() const { return m_setup.fileChooser; }
    const std::function<std::optional<QString>(QWidget *)> &backupFolderPrompt() const
    {
        return m_setup.backupFolderPrompt;
    }

    // Whether the commands that need the store are enabled.
    bool storeCommandsEnabled() const { return m_services != nullptr; }

    // What the writer is told at launch about text the last quit could not
    // save: brought back into its piece, or kept in a file; none otherwise.
    const std::optional<QString> &unsavedChangesNotice() const { return m_unsavedChangesNotice; }

    // The menu commands. Those that need the store do nothing without it.
    void startNewWritingRoom();
    void askTheMentor();
    void backToYourDraft();
    void copyConversationExport();
    // `chooseFile` is the save panel, given the suggested file name.
    void exportConversationToFile(const std::function<std::optional<QString>(const QString &)> &chooseFile);

    // The launch the first showing of the main window's content starts: the
    // workspace's bootstrap, once per process (a later showing, a restore
    // from minimised or a second start's activation runs nothing). Nothing
    // without the store.
    void runLaunchTask();
    int launchCount() const { return m_launchCount; }

    // Before any quit: commits the editor's pending text and saves, with
    // every service still in place. True when changes stay unsaved, so the
    // writer can be offered to stay rather than lose them.
    bool saveBeforeQuitting();

    // The one way out, run once (later calls do nothing): commits the
    // editor's pending text, lets the pieces' running model work land (a
    // bounded wait, then what still runs is cancelled), saves (all its saves
    // together waiting a bounded time for a lock another program holds),
    // keeps the changes the last save could not write in a file beside the
    // store for the next launch, runs the writing backup's last sync, closes
    // the store and waits a bounded time for the work pool's work. Gives true
    // when the last save failed.
    bool quit();
    bool hasQuit() const { return m_hasQuit; }

    // Whether a quit now keeps every change still unsaved in the file beside
    // the store, which the next launch brings back: the file holds a whole
    // copy of them, written before or now (a write under way waited for).
    // False when nothing is unsaved, a paragraph of no piece is, or no whole
    // copy could be written.
    bool quitKeepsUnsavedChanges();

    // The longest an ordered quit runs once it is decided: the wait for the
    // pieces' running work, the saves' wait for the store's lock, the
    // writing backup's last sync, the wait for the work pool, and a margin
    // for the save before quitting (a quit decided over a dialog saves as
    // the event loop ends, before quit() runs), the files written and the
    // store's closing. A watchdog that ends a stuck quit waits longer than
    // this, and a later start waits as long for this process to end.
    std::chrono::milliseconds longestQuit() const;

signals:
    // The store that was waited for opened, with its services, or failed for
    // good; not sent when a quit ended the wait.
    void storeWaitEnded();
    // Sent by quit() first, while everything is open: the screens shown
    // commit what the writer typed, which the last save then keeps, and the
    // windows go before the wait for the pieces' running work.
    void quitting();
    // Sent by quit() after the last save and sync, just before the services
    // close: whatever holds on to them lets go now.
    void servicesClosing();

private:
    // One try at opening the store: when another program holds it and tries
    // are left, the next is due after the setup's pause; otherwise the store
    // is opened with its services, or its failure kept.
    void tryOpeningStore();
    void startServices(std::unique_ptr<store::Context> store);
    // The file beside the open store that keeps text a quit could not save.
    UnsavedChangesFile unsavedChangesFile() const;

    Setup m_setup;
    QNetworkAccessManager *m_session;
    std::unique_ptr<LLMClient> m_llmClient;
    std::unique_ptr<MentorPresenceController> m_mentorPresenceController;
    std::unique_ptr<RailCeremonyController> m_railCeremony;
    bool m_isTestHost = false;
    std::unique_ptr<PieceSideFiles> m_sideFiles;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<UnsavedChangesKeeper> m_unsavedChangesKeeper;
    UnsavedChangesRoom *m_unsavedChangesRoom = nullptr;
    std::optional<ScrivetStore::OpenFailure> m_storeFailure;
    // While the store is tried: the open, its tries so far and the pause
    // before the next.
    std::optional<ScrivetStore::Opening> m_storeOpening;
    int m_storeTries = 0;
    QTimer m_storeRetry;
    std::optional<QString> m_unsavedChangesNotice;
    int m_launchCount = 0;
    bool m_hasQuit = false;
};

} // namespace scrivet
