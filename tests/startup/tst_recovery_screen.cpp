#include "Screenshot.h"
#include "design/PrimaryButton.h"
#include "design/SecondaryButton.h"
#include "shell/ClampedText.h"
#include "shell/StoreRecoveryView.h"
#include "shell/StoreWaitView.h"
#include "startup/StoreRecoveryViewModel.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace scrivet;

namespace {

ScrivetStore::OpenFailure
failure(bool withBackups, bool copied,
        QString storePath = QStringLiteral("/home/writer/.local/share/Scrivet Dazu/store/scrivet.store"))
{
    ScrivetStore::OpenFailure value{
        QUrl::fromLocalFile(storePath),
        std::nullopt,
        {},
        store::StoreError{store::StoreError::Kind::openFailed,
                          QStringLiteral("file is not a database (26)\nwhile reading the header")},
    };
    if (withBackups)
        value.backupsURL = QUrl::fromLocalFile(QStringLiteral("/home/writer/.local/share/Scrivet Dazu/backups"));
    if (copied)
        value.backupsMade = {QUrl::fromLocalFile(QStringLiteral("/b/daily/2026-03-04T09-00-07"))};
    return value;
}

} // namespace

class TestRecoveryScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void explainsWhetherACopyWasTaken_data()
    {
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QString>("middle");
        QTest::newRow("copy taken") << true
                                    << "A copy was saved to the backups folder before Scrivet tried to open them.";
        QTest::newRow("no copy") << false
                                 << "No new backup was needed or possible this launch; earlier backups, if any, are "
                                    "in the backups folder.";
    }
    void explainsWhetherACopyWasTaken()
    {
        QFETCH(bool, copied);
        QFETCH(QString, middle);
        StoreRecoveryViewModel model(failure(true, copied));
        QCOMPARE(model.explanation(),
                 QStringLiteral("Your projects are still on disk and have not been changed. ") + middle +
                     QStringLiteral(" Quit, and send the details below to support."));
    }

    // A disk with no room for the store's files, or another program holding
    // the store, damages nothing: the writer is told so and what to do, and
    // the details still carry the error.
    void aCauseTheWriterCanClearSaysSo_data()
    {
        QTest::addColumn<store::StoreError::Cause>("cause");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QString>("picture");
        QTest::newRow("a full disk")
            << store::StoreError::Cause::diskFull << QStringLiteral("disk I/O error")
            << QStringLiteral("Your projects are still on disk and have not been changed. The disk is full, so "
                              "Scrivet couldn't open them. Quit, free some space on the disk, and open Scrivet "
                              "again. If it still doesn't open, send the details below to support.")
            << QStringLiteral("app-recovery-screen-disk-full");
        QTest::newRow("a store another program holds")
            << store::StoreError::Cause::locked << QStringLiteral("database is locked")
            << QStringLiteral("Your projects are still on disk and have not been changed. Another program is using "
                              "them, so Scrivet couldn't open them. Quit, close the other program or wait for it to "
                              "finish, and open Scrivet again. If it still doesn't open, send the details below to "
                              "support.")
            << QStringLiteral("app-recovery-screen-store-held");
    }

    void aCauseTheWriterCanClearSaysSo()
    {
        QFETCH(store::StoreError::Cause, cause);
        QFETCH(QString, error);
        QFETCH(QString, explanation);
        QFETCH(QString, picture);
        ScrivetStore::OpenFailure value = failure(true, false);
        value.underlying = store::StoreError{store::StoreError::Kind::openFailed, error, cause};
        StoreRecoveryViewModel model(value);
        QCOMPARE(model.explanation(), explanation);
        QVERIFY(model.details().endsWith(QStringLiteral("\nError: ") + error));
        StoreRecoveryView view(model);
        view.resize(1440, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        test::screenshot(&view, picture);
    }

    void theDetailsCarryEverythingWhole_data()
    {
        QTest::addColumn<bool>("withBackups");
        QTest::addColumn<QString>("backupsLine");
        QTest::newRow("backups folder") << true << "Backups: /home/writer/.local/share/Scrivet Dazu/backups";
        QTest::newRow("no backups folder") << false << "Backups: unavailable";
    }
    void theDetailsCarryEverythingWhole()
    {
        QFETCH(bool, withBackups);
        QFETCH(QString, backupsLine);
        StoreRecoveryViewModel model(failure(withBackups, false));
        QCOMPARE(model.details(),
                 QStringLiteral("Scrivet could not open its store.\n"
                                "Store: /home/writer/.local/share/Scrivet Dazu/store/scrivet.store\n") +
                     backupsLine + QStringLiteral("\nError: file is not a database (26)\nwhile reading the header"));
        StoreRecoveryView view(model);
        QCOMPARE(view.findChild<QWidget *>(QStringLiteral("backupsRow")) != nullptr, withBackups);
    }

    // An application folder that could not be made leaves the store at the
    // root: the Store row and the details name the folder that was tried.
    void theStoreRowNamesTheFolderThatCouldNotBeMade()
    {
        const QString folder = QStringLiteral("/home/writer/.local/share/Scrivet Dazu");
        ScrivetStore::OpenFailure value = failure(true, false, QStringLiteral("/"));
        value.underlying = FileError(FileError::Kind::createFolder, folder, QStringLiteral("Permission denied"));
        StoreRecoveryViewModel model(value);
        QCOMPARE(model.storePath(), folder);
        QVERIFY(model.details().contains(QStringLiteral("Store: ") + folder + u'\n'));
        StoreRecoveryView view(model);
        QCOMPARE(view.findChild<ClampedText *>(QStringLiteral("storeRowPath"))->text(), folder);
    }

    void copyDetailsLeavesOneCopyOnTheClipboard()
    {
        StoreRecoveryViewModel model(failure(true, true));
        StoreRecoveryView view(model);
        auto *copy = view.findChild<SecondaryButton *>(QStringLiteral("copyDetails"));
        QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
        QTest::mouseClick(copy, Qt::LeftButton);
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), model.details());
    }

    void returnAndTheButtonQuit()
    {
        StoreRecoveryViewModel model(failure(true, false));
        StoreRecoveryView view(model);
        view.resize(1440, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy quit(&view, &StoreRecoveryView::quitRequested);
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(quit.size(), 1);
        QTest::mouseClick(view.findChild<PrimaryButton *>(QStringLiteral("quitScrivet")), Qt::LeftButton);
        QCOMPARE(quit.size(), 2);
        test::screenshot(&view, QStringLiteral("app-recovery-screen"));
    }

    // While another program holds the store, the window says so in full at
    // the narrowest and widest it opens; "Quit" has the focus, and it or
    // Return quits.
    void theWaitingScreenSaysSoAndQuits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("picture");
        QTest::newRow("wide") << QSize(1440, 900) << QStringLiteral("app-store-wait-screen");
        QTest::newRow("narrow") << QSize(640, 480) << QStringLiteral("app-store-wait-screen-narrow");
    }

    void theWaitingScreenSaysSoAndQuits()
    {
        QFETCH(QSize, size);
        QFETCH(QString, picture);
        StoreWaitView view;
        view.resize(size);
        view.show();
        view.activateWindow();
        view.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        auto *quitButton = view.findChild<PrimaryButton *>(QStringLiteral("quit"));
        QVERIFY(quitButton);
        QCOMPARE(quitButton->text(), QStringLiteral("Quit"));
        QCOMPARE(QApplication::focusWidget(), quitButton);
        for (const QString &name : {QStringLiteral("storeWaitTitle"), QStringLiteral("storeWaitExplanation")}) {
            auto *label = view.findChild<QLabel *>(name);
            QVERIFY2(label && label->height() >= label->heightForWidth(label->width()), qPrintable(name));
            QVERIFY2(view.rect().contains(label->geometry().translated(label->parentWidget()->pos())),
                     qPrintable(name));
        }
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("storeWaitTitle"))->text(),
                 QStringLiteral("Another program is using your writing"));
        QSignalSpy quit(&view, &StoreWaitView::quitRequested);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(quit.size(), 1);
        QTest::mouseClick(quitButton, Qt::LeftButton);
        QCOMPARE(quit.size(), 2);
        test::screenshot(&view, picture);
    }

    void longTextIsCutButTheDetailsKeepIt()
    {
        const QString longPath = QStringLiteral("/home/writer/") +
            QStringLiteral("a-very-long-folder-name/").repeated(12) + QStringLiteral("scrivet.store");
        ScrivetStore::OpenFailure value = failure(false, false, longPath);
        QStringList lines;
        for (int i = 1; i <= 12; ++i)
            lines.append(QStringLiteral("line %1 of the error").arg(i));
        value.underlying = store::StoreError{store::StoreError::Kind::openFailed, lines.join(u'\n')};
        StoreRecoveryViewModel model(value);
        StoreRecoveryView view(model);
        view.resize(1440, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *path = view.findChild<ClampedText *>(QStringLiteral("storeRowPath"));
        auto *error = view.findChild<ClampedText *>(QStringLiteral("recoveryError"));
        QCOMPARE(path->visibleLines().size(), 2);
        QVERIFY(path->visibleLines().last().endsWith(QStringLiteral("…")));
        QCOMPARE(error->visibleLines().size(), 8);
        QVERIFY(model.details().contains(longPath));
        QVERIFY(model.details().endsWith(QStringLiteral("line 12 of the error")));
        test::screenshot(&view, QStringLiteral("app-recovery-screen-long"));
    }
};

QTEST_MAIN(TestRecoveryScreen)
#include "tst_recovery_screen.moc"
