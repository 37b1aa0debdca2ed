#include "shell/AppWindows.h"

#include "app/MainWindow.h"
#include "design/AlertSheet.h"
#include "design/PrimaryButton.h"
#include "design/ScrivetStyle.h"
#include "design/Sheet.h"
#include "design/StyledLabel.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "material/MaterialMapSheet.h"
#include "shell/BackupFolderPicker.h"
#include "shell/ContentView.h"
#include "shell/Screens.h"
#include "shell/SettingsView.h"
#include "shell/StoreRecoveryView.h"
#include "shell/StoreWaitView.h"
#include "shell/UnsavedChangesSheet.h"
#include "shell/WritingBackupSetupSheet.h"
#include "startup/AppServices.h"
#include "startup/AppUpdater.h"
#include "startup/ScrivetApp.h"
#include "startup/SettingsViewModel.h"
#include "startup/StoreRecoveryViewModel.h"
#include "startup/WritingBackupService.h"
#include "startup/WritingBackupSettingsModel.h"
#include "voice/engine/VoiceCeiling.h"
#include "word/flows/WorkspaceFinishing.h"
#include "word/flows/WorkspaceWordExport.h"
#include "word/sheets/DeskWordImport.h"
#include "word/sheets/DialogFileChooser.h"
#include "workspace/WorkspaceStore.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace scrivet {

namespace {

// Runs `onShow` after each showing of the watched window, and
// `onFirstPaintIdle` once, when the event loop is idle after its first paint;
// hands its closing to `onClose`, which decides: true lets the window close.
class WindowWatcher final : public QObject {
public:
    WindowWatcher(QObject *parent, std::function<void()> onShow, std::function<void()> onFirstPaintIdle,
                  std::function<bool()> onClose)
        : QObject(parent)
        , m_onShow(std::move(onShow))
        , m_onFirstPaintIdle(std::move(onFirstPaintIdle))
        , m_onClose(std::move(onClose))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            QTimer::singleShot(0, this, m_onShow);
        // A zero timer fires once the events waiting are handled, the
        // window's first paint among them.
        if (event->type() == QEvent::Paint && m_onFirstPaintIdle)
            QTimer::singleShot(0, this, std::exchange(m_onFirstPaintIdle, nullptr));
        if (event->type() == QEvent::Close && !m_onClose()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onShow;
    std::function<void()> m_onFirstPaintIdle;
    std::function<bool()> m_onClose;
};

} // namespace

AppWindows::AppWindows(ScrivetApp &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_mainWindow(std::make_unique<MainWindow>())
{
    ScrivetStyle::install();
    showStoreContent();
    connect(&m_app, &ScrivetApp::storeWaitEnded, this, &AppWindows::endStoreWait);
    m_mainWindow->installEventFilter(new WindowWatcher(
        this, [this] { launch(); },
        [this] {
            // The voice measures' word list is read on the work pool, not
            // beside the window's first paint, and read by the time the
            // writer first asks for a measure.
            if (m_app.services())
                VoiceCeiling::sharedScorerRead();
        },
        [this] {
            // Closing the main window is the writer's quit.
            if (m_app.hasQuit())
                return true;
            quitApplication();
            return m_app.hasQuit();
        }));
    connect(&m_app, &ScrivetApp::servicesClosing, this, &AppWindows::releaseServices);
    buildMenus();
    connect(&m_app, &ScrivetApp::quitting, this, [this] {
        if (m_content)
            m_content->leaveScreens();
        // The writer has quit: the windows go at once, while the pieces'
        // running work may still land before the process ends.
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            window->hide();
    });
    // The session manager's logout quits as the writer does, asking to stay
    // only when it lets the application interact.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &session) {
        if (m_app.hasQuit() || m_quitSheet)
            return;
        bool asked = false;
        const bool stays = writerStays([&] { return asked = session.allowsInteraction(); });
        if (asked)
            session.release();
        if (stays) {
            session.cancel();
            return;
        }
        endApplication();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_app.quit(); });
}

AppWindows::~AppWindows() = default;

void AppWindows::showStoreContent()
{
    if (m_app.isWaitingForStore()) {
        auto *wait = new StoreWaitView;
        connect(wait, &StoreWaitView::quitRequested, this, &AppWindows::quitApplication);
        m_mainWindow->setCentralWidget(wait);
        wait->setFocus();
    } else if (const auto &failure = m_app.storeFailure()) {
        m_recovery = std::make_unique<StoreRecoveryViewModel>(*failure);
        auto *recovery = new StoreRecoveryView(*m_recovery);
        connect(recovery, &StoreRecoveryView::quitRequested, this, &AppWindows::quitApplication);
        m_mainWindow->setCentralWidget(recovery);
        recovery->setFocus();
    } else if (AppServices *services = m_app.services()) {
        m_fileChooser = m_app.fileChooser();
        if (!m_fileChooser)
            m_fileChooser = std::make_shared<DialogFileChooser>(m_mainWindow.get());
        m_wordExport = std::make_unique<WorkspaceWordExport>(services->workspace(), *m_fileChooser);
        m_finishing = std::make_unique<WorkspaceFinishing>(services->workspace(), *m_wordExport, *m_fileChooser);
        registerScreens(m_screens);
        m_screenContext.emplace(ScreenContext{
            services->workspace(), m_app.mentorPresenceController(), services->mentorContextStore(), m_app.llmClient(),
            *m_fileChooser, *m_wordExport, *m_finishing, services->briefExtraction(), m_app.preferences(),
            m_app.clock(), [this](Project &project, QWidget *) { openMaterialMap(project); }});
        m_content = new ContentView(*m_screenContext, m_app.railCeremony(), m_screens,
                                    ContentView::Hooks{[this](QWidget *) { openWordFile(); }});
        m_mainWindow->setCentralWidget(m_content);
        connect(&services->workspace(), &WorkspaceStore::locationChanged, this, &AppWindows::offerBackupSetup);
    }
}

void AppWindows::endStoreWait()
{
    // The keyboard leaves the waiting screen's "Quit" for the window, so
    // that the content settles it as on any launch rather than Qt handing it
    // on to the next control along.
    m_mainWindow->setFocus(Qt::OtherFocusReason);
    showStoreContent();
    for (QAction *action : std::as_const(m_storeActions))
        action->setEnabled(m_app.storeCommandsEnabled());
    // A Settings window made while the store was waited for had no writing
    // backup to show: it is made again over the opened store.
    if (m_settingsWindow && m_app.services()) {
        const bool shown = m_settingsWindow->isVisible();
        m_settingsWindow.reset();
        m_settingsModel.reset();
        m_updater.reset();
        if (shown)
            openSettings();
    }
    // The launch the first showing put off runs now.
    if (m_mainWindow->isVisible())
        launch();
    // The word list's read the first paint found no store for starts once
    // the events waiting, the content's first paint among them, are handled.
    if (m_app.services())
        QTimer::singleShot(0, this, [] { VoiceCeiling::sharedScorerRead(); });
}

SettingsView &AppWindows::settingsWindow()
{
    if (!m_settingsWindow) {
        m_updater = std::make_unique<AppUpdater>(m_app.preferences());
        m_settingsModel = std::make_unique<SettingsViewModel>(m_app.llmClient(), m_app.preferences(), *m_updater);
        m_settingsWindow = std::make_unique<SettingsView>(
            *m_settingsModel, backupModel(), [this] { return promptForBackupFolder(m_settingsWindow.get()); });
    }
    return *m_settingsWindow;
}

QAction *AppWindows::action(const QString &objectName) const
{
    return m_mainWindow->findChild<QAction *>(objectName);
}

void AppWindows::showMainWindow()
{
    m_mainWindow->show();
}

void AppWindows::openWordFile()
{
    // One import at a time; it goes when it has finished, failed or been cancelled.
    if (m_wordImport)
        return;
    m_wordImport = new DeskWordImport(m_app.services()->workspace(), *m_fileChooser, m_mainWindow.get(), this);
    connect(m_wordImport, &DeskWordImport::cancelled, m_wordImport, &QObject::deleteLater);
    connect(m_wordImport, &DeskWordImport::finished, m_wordImport, &QObject::deleteLater);
    connect(m_wordImport, &DeskWordImport::failed, m_wordImport, &QObject::deleteLater);
    m_wordImport->start();
}

void AppWindows::openMaterialMap(Project &project)
{
    auto *sheet = new MaterialMapSheet(project, m_app.llmClient(), m_app.services()->workspace(), m_mainWindow.get());
    sheet->setObjectName(QStringLiteral("materialMapSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_materialMap = sheet;
    connect(sheet, &MaterialMapSheet::settingsRequested, this, &AppWindows::openSettings);
    sheet->open();
}

void AppWindows::openSettings()
{
    SettingsView &window = settingsWindow();
    // Centred over the main window, inside the main window's screen; once
    // shown, moved in again if the window manager's frame made it stick out.
    const auto place = [this, &window](QPoint centre) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(centre);
        if (const QScreen *screen = m_mainWindow->screen()) {
            const QRect available = screen->availableGeometry();
            frame.moveLeft(std::clamp(frame.left(), available.left(),
                                      std::max(available.left(), available.right() - frame.width() + 1)));
            frame.moveTop(std::clamp(frame.top(), available.top(),
                                     std::max(available.top(), available.bottom() - frame.height() + 1)));
        }
        if (frame.topLeft() != window.frameGeometry().topLeft())
            window.move(frame.topLeft());
    };
    const bool opening = !window.isVisible();
    if (opening)
        place(m_mainWindow->frameGeometry().center());
    window.show();
    if (opening)
        place(window.frameGeometry().center());
    window.raise();
    window.activateWindow();
}

void AppWindows::activate()
{
    m_mainWindow->show();
    m_mainWindow->setWindowState((m_mainWindow->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

WritingBackupSettingsModel *AppWindows::backupModel()
{
    if (!m_backupModel && m_app.services())
        m_backupModel = std::make_unique<WritingBackupSettingsModel>(m_app.services()->writingBackup());
    return m_backupModel.get();
}

void AppWindows::launch()
{
    if (m_launched || m_app.isWaitingForStore())
        return;
    m_launched = true;
    // The first appearance of a launch offers the sheet as well as each
    // change of screen. It is decided before the bootstrap moves the
    // location, so a first-run writer whom the bootstrap takes to the Voice
    // Lab onboarding is offered it too, once that screen has been drawn.
    AppServices *services = m_app.services();
    const bool offer = services && offersBackupSetup(services->workspace().location());
    m_app.runLaunchTask();
    if (!offer && !m_app.unsavedChangesNotice())
        return;
    QTimer::singleShot(0, this, [this, offer] {
        if (!m_mainWindow->isVisible())
            return;
        m_mainWindow->repaint();
        // What became of the text the last quit could not save comes first;
        // the backup's offer waits until the writer has read it.
        if (m_app.unsavedChangesNotice())
            presentUnsavedChangesNotice(offer);
        else
            presentBackupSetup();
    });
}

void AppWindows::presentUnsavedChangesNotice(bool thenOfferBackupSetup)
{
    auto *notice =
        new AlertSheet(QStringLiteral("Your last changes"), *m_app.unsavedChangesNotice(), m_mainWindow.get());
    notice->setObjectName(QStringLiteral("unsavedChangesNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->addButton(QStringLiteral("OK"), AlertSheet::Role::defaultAction)->setObjectName(QStringLiteral("ok"));
    if (thenOfferBackupSetup)
        connect(notice, &QDialog::finished, this, &AppWindows::presentBackupSetup);
    m_unsavedChangesNotice = notice;
    notice->open();
}

bool AppWindows::offersBackupSetup(WorkspaceLocation location) const
{
    AppServices *services = m_app.services();
    return services &&
        WritingBackupSettingsModel::offersSetupSheet(services->writingBackup().folder().preferences(), location);
}

void AppWindows::offerBackupSetup()
{
    AppServices *services = m_app.services();
    if (services && offersBackupSetup(services->workspace().location()))
        presentBackupSetup();
}

void AppWindows::presentBackupSetup()
{
    if (!m_app.services() || m_backupSheet || !m_mainWindow->isVisible())
        return;
    m_backupSheet = new WritingBackupSetupSheet(
        *backupModel(), [this] { return promptForBackupFolder(m_backupSheet); }, m_mainWindow.get());
    m_backupSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_backupSheet->open();
}

std::optional<QString> AppWindows::promptForBackupFolder(QWidget *parent) const
{
    if (const auto &prompt = m_app.backupFolderPrompt())
        return prompt(parent);
    return scrivet::promptForBackupFolder(parent);
}

void AppWindows::releaseServices()
{
    // The event loop may still run after the services closed (a quit from
    // inside a dialog's loop): nothing that paints or ticks may still point
    // at them.
    delete m_wordImport;
    delete m_materialMap;
    delete m_backupSheet;
    m_settingsWindow.reset();
    m_backupModel.reset();
    if (m_content) {
        delete m_mainWindow->takeCentralWidget();
        m_content = nullptr;
    }
    // The screens used them: they go after the content.
    m_screenContext.reset();
    m_finishing.reset();
    m_wordExport.reset();
}

void AppWindows::exportConversationToFile()
{
    m_app.exportConversationToFile([this](const QString &suggestedName) -> std::optional<QString> {
        const QString path =
            QFileDialog::getSaveFileName(m_mainWindow.get(), QStringLiteral("Export conversation"),
                                         QDir::home().filePath(suggestedName), QStringLiteral("Markdown (*.md)"));
        if (path.isEmpty())
            return std::nullopt;
        return FileChooser::completedSavePath(path, {QStringLiteral("Markdown (*.md)")});
    });
}

void AppWindows::quitApplication()
{
    if (m_app.hasQuit())
        return;
    if (m_quitSheet) {
        m_quitSheet->raise();
        m_quitSheet->activateWindow();
        return;
    }
    if (writerStays([] { return true; }))
        return;
    endApplication();
}

void AppWindows::terminate()
{
    m_terminating = true;
    if (m_quitSheet) {
        // The quit waiting on the sheet goes on, with a last save attempt.
        m_quitSheet->done(QDialog::Accepted);
        return;
    }
    if (m_app.hasQuit())
        return;
    endApplication();
}

bool AppWindows::writerStays(const std::function<bool()> &mayAsk)
{
    // Saved first, with every service and screen still in place, so staying
    // leaves the writer where they were.
    if (!m_app.saveBeforeQuitting() || m_terminating || !m_mainWindow->isVisible() || !mayAsk())
        return false;
    UnsavedChangesSheet sheet(m_mainWindow.get(),
                              m_app.quitKeepsUnsavedChanges() ? UnsavedChangesSheet::AtQuit::keptForNextLaunch
                                                              : UnsavedChangesSheet::AtQuit::lost);
    m_quitSheet = &sheet;
    const int answer = sheet.exec();
    m_quitSheet = nullptr;
    return answer != QDialog::Accepted && !m_terminating;
}

void AppWindows::endApplication()
{
    emit quitDecided();
    if (QThread::currentThread()->loopLevel() > 1) {
        // Quit from over a sheet or another dialog: its loop and the code
        // that opened it finish first, then aboutToQuit runs the quit.
        QCoreApplication::quit();
        return;
    }
    // The quit's own warning is not needed: the writer has been asked already.
    m_app.quit();
    QCoreApplication::quit();
}

void AppWindows::buildMenus()
{
    QMenuBar *bar = m_mainWindow->menuBar();
    const bool withStore = m_app.storeCommandsEnabled();
    const auto add = [this, withStore](QMenu *menu, const QString &name, const QString &title, const QKeySequence &keys,
                                       bool needsStore, auto slot) {
        QAction *action = menu->addAction(title);
        action->setObjectName(name);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::ApplicationShortcut);
        action->setEnabled(withStore || !needsStore);
        if (needsStore)
            m_storeActions.append(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    add(file, QStringLiteral("startNewWritingRoom"), QStringLiteral("Start a new writing room"),
        QKeySequence(Qt::CTRL | Qt::Key_N), true, [this] { m_app.startNewWritingRoom(); });
    add(file, QStringLiteral("copyConversationExport"), QStringLiteral("Copy conversation export"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), true, [this] { m_app.copyConversationExport(); });
    add(file, QStringLiteral("exportConversationToFile"), QStringLiteral("Export conversation to file\u2026"),
        QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_E), true, [this] { exportConversationToFile(); });
    add(file, QStringLiteral("askTheMentor"), QStringLiteral("Ask the mentor"), QKeySequence(Qt::CTRL | Qt::Key_Slash),
        false, [this] { m_app.askTheMentor(); });
    file->addSeparator();
    add(file, QStringLiteral("settings"), QStringLiteral("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), false,
        [this] { openSettings(); });
    file->addSeparator();
    add(file, QStringLiteral("quit"), QStringLiteral("Quit Scrivet"), QKeySequence(Qt::CTRL | Qt::Key_Q), false,
        [this] { quitApplication(); })
        ->setProperty(Sheet::worksOverSheets, true);

    QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
    const auto editCommand = [edit](const QString &name, const QString &title, QKeySequence::StandardKey key,
                                    const char *slot) {
        QAction *action = edit->addAction(title);
        action->setObjectName(name);
        action->setShortcut(key);
        QObject::connect(action, &QAction::triggered, [slot] {
            if (QWidget *focus = QApplication::focusWidget())
                QMetaObject::invokeMethod(focus, slot);
        });
        return action;
    };
    QAction *undo = editCommand(QStringLiteral("undo"), QStringLiteral("Undo"), QKeySequence::Undo, "undo");
    QAction *redo = editCommand(QStringLiteral("redo"), QStringLiteral("Redo"), QKeySequence::Redo, "redo");
    // An editor that names its steps ("Undo Apply Revision") gives the titles
    // while it has the focus.
    connect(edit, &QMenu::aboutToShow, this, [undo, redo] {
        QWidget *focus = QApplication::focusWidget();
        const QVariant undoTitle = focus ? focus->property("undoTitle") : QVariant();
        const QVariant redoTitle = focus ? focus->property("redoTitle") : QVariant();
        undo->setText(undoTitle.isValid() ? undoTitle.toString() : QStringLiteral("Undo"));
        redo->setText(redoTitle.isValid() ? redoTitle.toString() : QStringLiteral("Redo"));
    });
    edit->addSeparator();
    editCommand(QStringLiteral("cut"), QStringLiteral("Cut"), QKeySequence::Cut, "cut");
    editCommand(QStringLiteral("copy"), QStringLiteral("Copy"), QKeySequence::Copy, "copy");
    editCommand(QStringLiteral("paste"), QStringLiteral("Paste"), QKeySequence::Paste, "paste");
    editCommand(QStringLiteral("selectAll"), QStringLiteral("Select All"), QKeySequence::SelectAll, "selectAll");

    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    add(view, QStringLiteral("backToYourDraft"), QStringLiteral("Back to your draft"),
        QKeySequence(Qt::CTRL | Qt::Key_1), true, [this] { m_app.backToYourDraft(); });
}

} // namespace scrivet
