// The writing backup's setup sheet, its Settings section in each state, and
// the main window offering the sheet on every change of screen until the
// writer decides.

#include "../app/PieceFixture.h"
#include "Screenshot.h"
#include "StartupFixture.h"
#include "TabCycle.h"
#include "app/MainWindow.h"
#include "app/WritingBackupFormat.h"
#include "design/PrimaryButton.h"
#include "design/ScrivetFonts.h"
#include "design/SecondaryButton.h"
#include "design/core/Palette.h"
#include "llm/LLMClient.h"
#include "llm/MemorySecretStore.h"
#include "llm/RetryWait.h"
#include "model/project/Paragraph.h"
#include "shell/AppWindows.h"
#include "shell/BackupFolderPicker.h"
#include "shell/SettingsView.h"
#include "shell/StatusLine.h"
#include "shell/WritingBackupSettingsSection.h"
#include "shell/WritingBackupSetupSheet.h"
#include "startup/AppIdentity.h"
#include "startup/AppServices.h"
#include "startup/AppUpdater.h"
#include "startup/SettingsViewModel.h"
#include "startup/WritingBackupService.h"
#include "startup/WritingBackupSettingsModel.h"
#include "store/Context.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace scrivet;

namespace {

// Drives the backup's setup sheet and Settings section over a service on temporary folders, then
// the main window of a whole application started on temporary data. In the smaller cases a picker
// returns a prepared answer in place of the folder panel; the answer goes through the settings
// model to the service, which stores the decision and starts a sync, and the widgets show the
// outcome. Reactions may arrive through the event loop, so cases let events run before they look.
// Several also leave pictures of the widgets.
struct ViewsHarness {
    test::PieceFixture pieces;
    QTemporaryDir root;
    MemoryPreferences preferences;
    // No zone is given, so this is local time, and a time of day shown in local time reads 9:09 in
    // whatever zone the pictures are taken.
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(9, 9))};
    ManualContinuousClock continuous;
    // Initialised in place from the members above it, so the order matters: the temporary folder,
    // preferences and clocks have to exist first. The debounce and the limit at quit are left out
    // and take their defaults.
    WritingBackupService service{
        pieces.context(), std::make_unique<BackupFolder>(preferences, root.filePath(QStringLiteral("Documents"))),
        WritingBackupService::Environment{clock, continuous}};
    WritingBackupSettingsModel model{service};
    // The answer the next picker call gives. Empty stands for a cancelled panel.
    std::optional<QString> picked;

    ViewsHarness() { QDir().mkpath(backup()); }
    // Deliberately deep: the path is too long for the section's label, which has to shorten it.
    QString backup() const { return root.filePath(QStringLiteral("Writing/Backups of my pieces/Scrivet copies")); }
    // The function reads `picked` when it is called, not when it is made, so a case can change the
    // answer after the sheet is built. It holds a pointer to the harness, which therefore has to
    // outlive the widgets using it.
    std::function<std::optional<QString>()> picker()
    {
        return [this] { return picked; };
    }
    // Goes straight to the service, past the model and the picker. True says that the first sync
    // finished, whether or not it succeeded.
    bool adopt(const QString &folder)
    {
        QSignalSpy finished(&service, &WritingBackupService::syncFinished);
        service.chooseFolder(folder);
        return finished.wait(10000);
    }
};

// The Settings window's view model over `preferences`, with no network or
// keyring behind it.
struct SettingsHarness {
    explicit SettingsHarness(MemoryPreferences &preferences)
        : client(QUrl(QStringLiteral("http://127.0.0.1:9")), &session,
                 KeychainService(std::make_shared<MemorySecretStore>(), AppIdentity::identifier,
                                 AppIdentity::keychainAccount, AppIdentity::legacyKeychainService),
                 std::nullopt, timerRetryWait(), preferences)
        , updater(preferences)
        , model(client, preferences, updater)
    {
    }

    // Members are constructed in the order declared here: the session before the client that takes
    // its address, and both client and updater before the model built over them.
    QNetworkAccessManager session;
    LLMClient client;
    AppUpdater updater;
    SettingsViewModel model;
};

// The section as it sits in the Settings form: on paper, 480 wide.
std::unique_ptr<QWidget> framed(QWidget *content)
{
    auto frame = std::make_unique<QWidget>();
    frame->setAutoFillBackground(true);
    QPalette colors = frame->palette();
    colors.setColor(QPalette::Window, Palette::surface());
    frame->setPalette(colors);
    auto *layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(content);
    // The width is fixed before the size is adjusted, so the height fits text wrapped at that
    // width. The margins of 14 on either side leave 452 for the content.
    frame->setFixedWidth(480);
    frame->adjustSize();
    return frame;
}

// Gives null both for a missing widget and for a hidden one, so a case can test for absence with
// one call. Visibility is judged relative to the parent, which makes it work on a sheet that was
// never shown. The type counts too: "backupError" is a label in the sheet and a status line in the
// section.
template <typename T>
T *child(QWidget *parent, const QString &name)
{
    T *found = parent->findChild<T *>(name);
    return found && found->isVisibleTo(parent) ? found : nullptr;
}

} // namespace

class WritingBackupViewsTest : public QObject {
    Q_OBJECT

private slots:
    // The pictures show the application's own typefaces, as the writer sees them.
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }

    void offeredUntilADecision_data()
    {
        QTest::addColumn<QVariant>("decision");
        QTest::addColumn<int>("location");
        QTest::addColumn<bool>("offered");
        QTest::newRow("undecided") << QVariant() << int(WorkspaceLocation::library) << true;
        // A stored text that is neither of the two known decisions counts as undecided, so the
        // sheet is still offered.
        QTest::newRow("other text") << QVariant(QStringLiteral("later")) << int(WorkspaceLocation::workshop) << true;
        QTest::newRow("chosen") << QVariant(QStringLiteral("chosen")) << int(WorkspaceLocation::library) << false;
        QTest::newRow("declined") << QVariant(QStringLiteral("declined")) << int(WorkspaceLocation::library) << false;
        // Undecided as in the first row, but the screen alone holds the offer back.
        QTest::newRow("onboarding") << QVariant() << int(WorkspaceLocation::voiceLabOnboarding) << false;
    }
    void offeredUntilADecision()
    {
        QFETCH(QVariant, decision);
        // The location travels as a plain number, which a test column can hold without registering
        // the enum, and is cast back for the call.
        QFETCH(int, location);
        QFETCH(bool, offered);
        MemoryPreferences preferences;
        if (decision.isValid())
            preferences.setValue(BackupFolder::decisionKey, decision);
        QCOMPARE(WritingBackupSettingsModel::offersSetupSheet(preferences, WorkspaceLocation(location)), offered);
    }

    void sheetChoosesOrDeclines()
    {
        ViewsHarness h;
        QWidget window;
        // Declared after its parent window, so it is destroyed first and takes itself off the
        // parent's list of children. The other way round the window would try to delete a sheet
        // that lives on the stack.
        WritingBackupSetupSheet sheet(h.model, h.picker(), &window);
        sheet.adjustSize();
        test::screenshot(&sheet, QStringLiteral("app-backup-setup-sheet"));
        QVERIFY(!child<QLabel>(&sheet, QStringLiteral("backupError")));

        // A cancelled panel changes nothing.
        sheet.chooseFolder();
        // A new dialog's result is already Rejected, so this line alone proves little. The missing
        // decision key is what shows that a cancelled panel is not taken as declining.
        QCOMPARE(sheet.result(), int(QDialog::Rejected));
        QVERIFY(!h.preferences.contains(BackupFolder::decisionKey));

        // A folder that cannot be used keeps the sheet open with the reason.
        h.picked = h.root.filePath(QStringLiteral("missing"));
        sheet.chooseFolder();
        QLabel *error = child<QLabel>(&sheet, QStringLiteral("backupError"));
        QVERIFY(error);
        QVERIFY(error->text().startsWith(QStringLiteral("Couldn't use that folder: ")));
        QVERIFY(!h.preferences.contains(BackupFolder::decisionKey));
        sheet.adjustSize();
        test::screenshot(&sheet, QStringLiteral("app-backup-setup-sheet-error"));

        h.picked = h.backup();
        QSignalSpy finished(&h.service, &WritingBackupService::syncFinished);
        sheet.chooseFolder();
        // The decision is stored by the time the call returns, while the first copy may still be
        // running. The sheet's own result follows later, which is why that check retries.
        QCOMPARE(h.preferences.stringValue(BackupFolder::decisionKey), QStringLiteral("chosen"));
        QVERIFY(finished.wait());
        QTRY_COMPARE(sheet.result(), int(QDialog::Accepted));
    }

    // The sheet closes only once the first copy has landed: a copy that
    // fails keeps it open with the reason, and the writer can try again.
    void theSheetWaitsForTheFirstCopy()
    {
        ViewsHarness h;
        h.pieces.context()
            .insert(std::make_unique<Paragraph>(QStringLiteral("Words."), 0, h.clock))
            ->project.set(h.pieces.project);
        QVERIFY(h.pieces.context().save());
        QWidget window;
        WritingBackupSetupSheet sheet(h.model, h.picker(), &window);
        // Shows the sheet without waiting for it to close, so the case can go on to act on it.
        sheet.open();
        const QString blocked = h.backup() + u'/' + WritingBackupFormat::fileStem(h.pieces.project->title()) +
            WritingBackupFormat::pieceFileSuffix(h.pieces.project->id());
        // A folder where the piece's file belongs makes the copy fail although the backup folder
        // itself is usable. Creating it also creates the backup folder.
        QVERIFY(QDir().mkpath(blocked));
        h.picked = h.backup();
        QSignalSpy finished(&h.service, &WritingBackupService::syncFinished);
        sheet.chooseFolder();
        // The folder has been accepted but its copy has not finished, so the sheet must not have
        // closed yet.
        QVERIFY(sheet.isVisible());
        QVERIFY(finished.wait(10000));
        // Lets whatever the finished signal queued run first; without it a sheet about to close
        // would still count as open.
        QCoreApplication::processEvents();
        QVERIFY(sheet.isVisible());
        QLabel *error = child<QLabel>(&sheet, QStringLiteral("backupError"));
        QVERIFY(error);
        QVERIFY2(error->text().startsWith(QStringLiteral("The last backup failed: ")), qPrintable(error->text()));
        test::screenshot(&sheet, QStringLiteral("app-backup-setup-sheet-copy-failed"));

        QVERIFY(QDir(blocked).removeRecursively());
        sheet.chooseFolder();
        // The spy already holds the failed sync's signal, but wait() returns true for a new one,
        // so this does wait for the second attempt.
        QVERIFY(finished.wait(10000));
        QTRY_VERIFY(!sheet.isVisible());
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
    }

    // The sheet and the folder panel say what choosing Documents does, and
    // the panel is the desktop's own chooser where it has one.
    void theSheetAndThePanelNameTheFolderMadeInDocuments()
    {
        ViewsHarness h;
        QWidget window;
        WritingBackupSetupSheet sheet(h.model, h.picker(), &window);
        const QString sentence = QStringLiteral("Choosing Documents makes an Scrivet Dazu folder inside it.");
        bool sheetSays = false;
        // Looks through the labels for the full text, since this case goes by what the writer
        // reads and not by an object name. The whole text has to match, including the sentence
        // about Settings.
        for (QLabel *label : sheet.findChildren<QLabel *>())
            sheetSays = sheetSays ||
                label->text() == sentence + QStringLiteral(" You can change or turn this off in Settings.");
        QVERIFY(sheetSays);

        bool desktopChooserAsked = false;
        bool panelSays = false;
        // The prompt below does not return until its panel closes, so the inspection is queued
        // beforehand and runs inside the panel's own event loop.
        QTimer::singleShot(0, this, [&] {
            auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(panel);
            desktopChooserAsked = !panel->testOption(QFileDialog::DontUseNativeDialog);
            // The sentence may follow other text in the panel's label, hence the check on its end.
            for (QLabel *label : panel->findChildren<QLabel *>())
                panelSays = panelSays || label->text().endsWith(sentence);
            // Closes the panel as a cancel. That lets the prompt return, with no folder, and
            // without it the case would hang.
            panel->reject();
        });
        QCOMPARE(promptForBackupFolder(&window), std::nullopt);
        QVERIFY(desktopChooserAsked);
        QVERIFY(panelSays);
    }

    void escapeDeclines()
    {
        ViewsHarness h;
        QWidget window;
        WritingBackupSetupSheet sheet(h.model, h.picker(), &window);
        sheet.show();
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QCOMPARE(sheet.result(), int(QDialog::Rejected));
        // Escape counts as an answer and is stored. That sets it apart from cancelling the folder
        // panel, which leaves the question open.
        QCOMPARE(h.preferences.stringValue(BackupFolder::decisionKey), QStringLiteral("declined"));
    }

    // The sheet takes the keyboard when it appears and again after the
    // writer clicks the window it blocks; what the writer types goes on to
    // the field beneath, Return and Escape stay with the sheet.
    void theSheetHoldsTheKeyboard()
    {
        ViewsHarness h;
        QWidget window;
        auto *field = new QLineEdit(&window);
        window.resize(800, 600);
        window.show();
        window.activateWindow();
        // A widget gets the keyboard focus only in an active window, and activation comes from the
        // window system with a delay, so it is waited for before the field takes the focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        WritingBackupSetupSheet sheet(h.model, h.picker(), &window);
        sheet.open();
        QTRY_VERIFY(sheet.isActiveWindow());
        QVERIFY(sheet.isAncestorOf(QApplication::focusWidget()));
        // The keys go to the widget that has the focus, which the line above found inside the
        // sheet. That the text ends up in the field shows that the sheet passes typing on.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("The boat"));
        QCOMPARE(field->text(), QStringLiteral("The boat"));
        QVERIFY(sheet.isVisible());

        // Stands for the writer's click on the blocked window. The sheet has to take the
        // activation back by itself; nothing in the case hands it over.
        window.activateWindow();
        QTRY_VERIFY(sheet.isActiveWindow());
        // Sent to the focused widget and not to the sheet, so Escape has to travel the same way as
        // the letters and yet not be passed on to the field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(sheet.result(), int(QDialog::Rejected));
        QVERIFY(!sheet.isVisible());
        QCOMPARE(h.preferences.stringValue(BackupFolder::decisionKey), QStringLiteral("declined"));
    }

    void sectionFollowsTheFolder()
    {
        ViewsHarness h;
        auto *section = new WritingBackupSettingsSection(h.model, h.picker());
        auto frame = framed(section);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        QVERIFY(child<QLabel>(section, QStringLiteral("backupOff")));
        test::screenshot(frame.get(), QStringLiteral("app-backup-section-off"));

        h.picked = h.backup();
        QVERIFY(h.adopt(h.backup()));
        // Gives the event loop a turn so that a queued update of the section has landed before it
        // is examined. The frame is then fitted again, as a different state needs a different
        // height.
        QTest::qWait(0);
        frame->adjustSize();
        QVERIFY(child<QLabel>(section, QStringLiteral("backupFolderPath")));
        QVERIFY(child<QLabel>(section, QStringLiteral("lastBackup")));
        QVERIFY(child<SecondaryButton>(section, QStringLiteral("backUpNow")));
        QVERIFY(!child<StatusLine>(section, QStringLiteral("backupError")));
        test::screenshot(frame.get(), QStringLiteral("app-backup-section-ready"));
        // The path's end stays visible.
        QLabel *path = child<QLabel>(section, QStringLiteral("backupFolderPath"));
        // The ellipsis stands at the front and the last folder's name at the end, so the path is
        // shortened from the left: the part that tells folders apart remains.
        QVERIFY(path->text().startsWith(QStringLiteral("\u2026")));
        QVERIFY(path->text().endsWith(QStringLiteral("Scrivet copies")));

        // A failed change keeps the folder and shows the sentence once.
        h.model.changeFolder(h.root.filePath(QStringLiteral("missing")));
        QTest::qWait(0);
        frame->adjustSize();
        // The ready state stays on screen with the error added to it, because the failed change
        // did not replace the folder in use.
        StatusLine *error = child<StatusLine>(section, QStringLiteral("backupError"));
        QVERIFY(error);
        QVERIFY(error->text().startsWith(QStringLiteral("Couldn't use that folder: ")));
        test::screenshot(frame.get(), QStringLiteral("app-backup-section-ready-error"));

        // A folder that went away shows its reason once, not twice.
        QDir(h.backup()).removeRecursively();
        h.service.syncNow();
        QTest::qWait(0);
        frame->adjustSize();
        // In this state the sentence appears as the reason, and the error line has to be gone.
        // Showing both would print the same sentence twice, since the service's last error holds
        // it as well.
        QVERIFY(child<StatusLine>(section, QStringLiteral("backupReason")));
        QVERIFY(!child<StatusLine>(section, QStringLiteral("backupError")));
        QVERIFY(child<SecondaryButton>(section, QStringLiteral("chooseFolder")));
        test::screenshot(frame.get(), QStringLiteral("app-backup-section-unavailable"));

        h.model.turnOff();
        QTest::qWait(0);
        QVERIFY(child<QLabel>(section, QStringLiteral("backupOff")));
        // The failure from the missing folder must not carry over into the off state.
        QVERIFY(!child<StatusLine>(section, QStringLiteral("backupError")));
    }

    // The section in its place in the Settings window, scrolled into view.
    void settingsWindowShowsTheSection()
    {
        ViewsHarness h;
        QVERIFY(h.adopt(h.backup()));
        SettingsHarness settings(h.preferences);
        SettingsView window(settings.model, &h.model, h.picker());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.findChild<WritingBackupSettingsSection *>());
        QScrollArea *scroll = window.findChild<QScrollArea *>();
        // The section may lie below the visible part of the form, and the picture would then miss
        // it.
        scroll->ensureWidgetVisible(window.findChild<WritingBackupSettingsSection *>());
        test::screenshot(&window, QStringLiteral("app-backup-settings-window"));
        // The backup model is optional for this window. Built without one, it leaves the section
        // out.
        SettingsView withoutStore(settings.model);
        QVERIFY(!withoutStore.findChild<WritingBackupSettingsSection *>());
    }

    // Every stop of the Settings window's Tab cycle shows where the keyboard
    // is, the form that scrolls and the backup section's buttons among them.
    void everyStopOfTheSettingsWindowShowsTheFocus()
    {
        const int flashTime = QApplication::cursorFlashTime();
        // A blinking caret would change the pictures between two stops for reasons other than the
        // focus. The setting belongs to the whole application, so a guard puts it back, also when
        // a failed check leaves the slot early.
        QApplication::setCursorFlashTime(0);
        const auto restoreFlash = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
        ViewsHarness h;
        QVERIFY(h.adopt(h.backup()));
        SettingsHarness settings(h.preferences);
        SettingsView window(settings.model, &h.model, h.picker());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The form's scroll bar takes its range from a layout pass still
        // pending: it lands first, so that the walk's pictures differ only
        // by the focus.
        QCoreApplication::processEvents();
        const QList<test::TabStop> stops = test::walkTabCycle(&window);
        const QStringList names = test::stopNames(stops);
        const QString joined = names.join(QStringLiteral(", "));
        // Guards the check that follows: a walk that stopped early would have no stops to complain
        // about and pass. One name from the form and one from the backup section show that the
        // walk reached both.
        QVERIFY2(names.contains(QStringLiteral("apiKeyField")) && names.contains(QStringLiteral("changeFolder")),
                 qPrintable(joined));
        const QStringList unseen = test::stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", ")) + QStringLiteral(" of ") + joined));
    }

    // Quitting the application commits the editor's text, saves, and runs
    // the backup's waiting sync before the store closes.
    void quittingTheApplicationBacksUp()
    {
        QTemporaryDir data;
        ScrivetApp app(test::startupSetup(data.path(), false));
        WritingBackupService &backup = app.services()->writingBackup();
        const QString folder = data.filePath(QStringLiteral("Copies"));
        QDir().mkpath(folder);
        QSignalSpy finished(&backup, &WritingBackupService::syncFinished);
        backup.chooseFolder(folder);
        // The sync from the choice has to be over first. The piece does not exist yet at that
        // point, so its file can come only from a later sync.
        QVERIFY(finished.wait());
        WorkspaceStore &workspace = app.services()->workspace();
        store::Context &context = app.services()->sharedModelContext();
        ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
        auto *project = context.insert(std::make_unique<Project>(QStringLiteral("Quitting"), QString(), std::nullopt,
                                                                 std::nullopt, Phase::composition, clock));
        workspace.setActiveProject(project);
        // The paragraph is created when the flush runs, not before, and the callback does not save
        // it. The last words reach the file only if quitting flushes, then saves, then syncs, in
        // that order.
        workspace.setPendingEditFlush(WorkspaceStore::PendingEditFlush{
            this, [&] {
                auto *paragraph = context.insert(std::make_unique<Paragraph>(QStringLiteral("Last words."), 0, clock));
                paragraph->project.set(project);
            }});
        // Taken while the application is running, since the title and id are read from a piece
        // that belongs to its store.
        const QString file = folder + u'/' + WritingBackupFormat::fileStem(project->title()) +
            WritingBackupFormat::pieceFileSuffix(project->id());
        app.quit();
        // Opened directly after quit() returns, so quitting itself has to wait for the copy to be
        // written.
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().endsWith("Last words.\n"));
    }

    // A test host never backs up into the writer's own folder.
    void aTestHostKeepsItsBackupApart()
    {
        QTemporaryDir data;
        ScrivetApp::Setup setup = test::startupSetup(data.path(), true);
        // Both keys are set as they would be for a writer who has chosen a folder, and the folder
        // exists. The unset state below therefore comes from the setup being a test host and not
        // from missing preferences.
        setup.preferences->setValue(BackupFolder::bookmarkKey, data.path());
        setup.preferences->setValue(BackupFolder::decisionKey, QStringLiteral("chosen"));
        ScrivetApp app(std::move(setup));
        QCOMPARE(app.services()->writingBackup().folderState(), BackupFolder::State::notSet());
    }

    // The launch offers the sheet once, at the window's first appearance,
    // whether the writer stays in the workshop or the bootstrap takes a
    // first-run writer to the Voice Lab's onboarding (the offer is decided
    // before the bootstrap moves; the sheet comes once that screen has been
    // drawn); never once the writer has decided.
    void mainWindowOffersTheSheetAtTheLaunch_data()
    {
        QTest::addColumn<bool>("introDismissed");
        QTest::addColumn<QString>("decision");
        QTest::addColumn<bool>("offered");
        QTest::newRow("returning writer") << true << QString() << true;
        QTest::newRow("Voice Lab onboarding") << false << QString() << true;
        QTest::newRow("declined") << true << QStringLiteral("declined") << false;
    }

    void mainWindowOffersTheSheetAtTheLaunch()
    {
        QFETCH(bool, introDismissed);
        QFETCH(QString, decision);
        QFETCH(bool, offered);
        QTemporaryDir data;
        ScrivetApp::Setup setup = test::startupSetup(data.path(), false);
        // An empty row leaves the key absent, which is the undecided state, instead of storing an
        // empty text.
        if (!decision.isEmpty())
            setup.preferences->setValue(BackupFolder::decisionKey, decision);
        ScrivetApp app(std::move(setup));
        QVERIFY(app.services());
        WorkspaceStore &workspace = app.services()->workspace();
        // Has to happen before the window is shown, because the launch reads it to choose between
        // the workshop and the onboarding.
        if (introDismissed)
            workspace.voice().dismissVoiceLabIntro();
        AppWindows windows(app);
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        // The launch goes on after the window is exposed. Waiting for its count makes sure that
        // the location compared next is the final one.
        QTRY_COMPARE(app.launchCount(), 1);
        QCOMPARE(workspace.location() == WorkspaceLocation::voiceLabOnboarding, !introDismissed);
        if (!offered) {
            // There is no signal for a sheet that does not come, so a late offer gets a short
            // while to appear.
            QTest::qWait(50);
            QVERIFY(!windows.backupSetupSheet());
            return;
        }
        QTRY_VERIFY(windows.backupSetupSheet());
        QCOMPARE(workspace.location() == WorkspaceLocation::voiceLabOnboarding, !introDismissed);

        // Once a launch: showing the window again offers nothing more.
        windows.backupSetupSheet()->done(QDialog::Rejected);
        QTRY_VERIFY(!windows.backupSetupSheet());
        windows.mainWindow().hide();
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        QCoreApplication::processEvents();
        QVERIFY(!windows.backupSetupSheet());
    }

    void mainWindowOffersTheSheetOnEachMove()
    {
        QTemporaryDir data;
        ScrivetApp app(test::startupSetup(data.path(), false));
        QVERIFY(app.services());
        AppWindows windows(app);
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        WorkspaceStore &workspace = app.services()->workspace();
        workspace.setLocation(WorkspaceLocation::voiceLabOnboarding);
        QVERIFY(!windows.backupSetupSheet());
        workspace.setLocation(WorkspaceLocation::library);
        // Checked with no wait in between: a move to another screen brings up the offer before
        // setLocation() returns.
        QVERIFY(windows.backupSetupSheet());
        QVERIFY(windows.action(QStringLiteral("copyConversationExport"))->isEnabled());

        // Closing with the panel cancelled leaves it undecided: offered again.
        windows.backupSetupSheet()->done(QDialog::Rejected);
        QTRY_VERIFY(!windows.backupSetupSheet());
        workspace.setLocation(WorkspaceLocation::trash);
        QVERIFY(windows.backupSetupSheet());
        // Unlike done() above, this stores the decision, and so the move to the archive brings no
        // further offer.
        windows.backupSetupSheet()->decline();
        QTRY_VERIFY(!windows.backupSetupSheet());
        workspace.setLocation(WorkspaceLocation::archive);
        QVERIFY(!windows.backupSetupSheet());
    }

    // Ctrl+N opens the desk and, undecided, the backup offer over it: what
    // the writer types next lands in the desk's field, Escape declines.
    void typingAfterANewDraftLandsOnTheDesk()
    {
        QTemporaryDir data;
        ScrivetApp app(test::startupSetup(data.path(), false));
        QVERIFY(app.services());
        app.services()->workspace().voice().dismissVoiceLabIntro();
        AppWindows windows(app);
        windows.showMainWindow();
        windows.mainWindow().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&windows.mainWindow()));
        // Closes an offer if one is open and leaves the question undecided, so that the next move
        // can offer again. It also copes with no offer having appeared.
        const auto closeOffer = [&] {
            if (windows.backupSetupSheet())
                windows.backupSetupSheet()->done(QDialog::Rejected);
            QTRY_VERIFY(!windows.backupSetupSheet());
        };
        // Clears the offer of the launch, then the one caused by moving to the library. The sheet
        // found after Ctrl+N can then be put down to that shortcut alone.
        closeOffer();
        app.services()->workspace().setLocation(WorkspaceLocation::library);
        closeOffer();
        // The shortcut is delivered to the main window, so the window has to be active again after
        // the sheets that were in front of it.
        windows.mainWindow().activateWindow();
        QTRY_VERIFY(windows.mainWindow().isActiveWindow());
        QTest::keyClick(&windows.mainWindow(), Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(windows.backupSetupSheet());
        QWidget *sheet = windows.backupSetupSheet();
        QTRY_VERIFY(sheet->isActiveWindow());
        auto *field = windows.mainWindow().findChild<QLineEdit *>(QStringLiteral("deskField"));
        QVERIFY(field && field->isVisible());
        // Typed at the focused widget while the sheet is the active window, so the text arrives in
        // the desk's field only if the sheet hands it on.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("My father's boat"));
        QCOMPARE(field->text(), QStringLiteral("My father's boat"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!windows.backupSetupSheet());
        QCOMPARE(app.preferences().stringValue(BackupFolder::decisionKey), QStringLiteral("declined"));
    }

    // The application's setup may carry the folder panel: the sheet the main
    // window offers and the Settings section both ask through it.
    void theSetupsFolderPanelAnswersTheSheetAndSettings()
    {
        QTemporaryDir data;
        QTemporaryDir backups;
        ScrivetApp::Setup setup = test::startupSetup(data.path(), false);
        // The prompt refers to this list and to the folder above by reference. Both are declared
        // before the application, so they outlive it.
        QList<QWidget *> askedOver;
        setup.backupFolderPrompt = [&](QWidget *parent) -> std::optional<QString> {
            askedOver << parent;
            return backups.path();
        };
        ScrivetApp app(std::move(setup));
        QVERIFY(app.services());
        app.services()->workspace().voice().dismissVoiceLabIntro();
        AppWindows windows(app);
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        QTRY_VERIFY(windows.backupSetupSheet());
        QWidget *sheet = windows.backupSetupSheet();
        // Has to exist before the click, because choosing the folder starts the sync.
        QSignalSpy synced(&app.services()->writingBackup(), &WritingBackupService::syncFinished);
        QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("chooseFolder")), Qt::LeftButton);
        // One entry, the sheet itself: the panel was asked for once, during the click, with the
        // sheet as its parent and not the main window.
        QCOMPARE(askedOver, QList<QWidget *>{sheet});
        QTRY_VERIFY(!windows.backupSetupSheet());
        QCOMPARE(app.preferences().stringValue(BackupFolder::decisionKey), QStringLiteral("chosen"));
        QCOMPARE(app.services()->writingBackup().folder().state().folder(), backups.path());
        // The sync may have finished while the case was waiting for the sheet to close. A wait on
        // its own would then look for a second signal and fail, so the count is tried first.
        QVERIFY(synced.count() > 0 || synced.wait());

        SettingsView &settings = windows.settingsWindow();
        auto *change = settings.findChild<QAbstractButton *>(QStringLiteral("changeFolder"));
        QVERIFY(change);
        change->click();
        QCOMPARE(askedOver.size(), 2);
        // The same function answers for Settings, now with the Settings window as the parent, so
        // the panel opens over the window the writer is using.
        QCOMPARE(askedOver.last(), static_cast<QWidget *>(&settings));
    }
};

// These cases show widgets, so they need the full application object and a platform to draw on.
QTEST_MAIN(WritingBackupViewsTest)
#include "tst_writing_backup_views.moc"
