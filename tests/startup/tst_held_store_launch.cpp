#include "PlainSql.h"
#include "StartupFixture.h"
#include "app/AppFolders.h"
#include "startup/AppServices.h"
#include "startup/StoreRecoveryViewModel.h"
#include "store/Context.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// A launch's store, made and closed by an earlier launch.
QString storeOfAnEarlierLaunch(const QString &folder)
{
    ScrivetApp first(startupSetup(folder, false));
    return first.services() ? first.services()->sharedModelContext().path() : QString();
}

} // namespace

class TestHeldStoreLaunch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A launch while another program holds the store's lock tries again for
    // a while: when the program lets go meanwhile, the store opens as ever;
    // when it never does, the recovery screen says another program is using
    // the writing rather than that something is wrong with it, and nothing
    // is copied aside as damaged. Each try waits for the lock no longer
    // than the test's seam lets it.
    void aLaunchWhileAnotherProgramHoldsTheStore_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::addColumn<int>("letGoBeforeTry");
        QTest::addColumn<int>("triesMade");
        const QString writes = QStringLiteral("BEGIN EXCLUSIVE");
        // Neither its writes nor its reads let another connection in.
        const QString everything = QStringLiteral("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                                                  "CREATE TABLE held(x); COMMIT");
        QTest::newRow("held for writing, let go at the second try") << writes << 2 << 2;
        QTest::newRow("held for writing, let go at the last try") << writes << 3 << 3;
        QTest::newRow("held for writing throughout") << writes << 0 << 3;
        QTest::newRow("held whole, let go at the second try") << everything << 2 << 2;
        QTest::newRow("held whole throughout") << everything << 0 << 3;
    }

    void aLaunchWhileAnotherProgramHoldsTheStore()
    {
        QFETCH(QString, hold);
        QFETCH(int, letGoBeforeTry);
        QFETCH(int, triesMade);
        QTemporaryDir folder;
        const QString storePath = storeOfAnEarlierLaunch(folder.path());
        QVERIFY(!storePath.isEmpty());
        auto other = std::make_unique<PlainSql>(storePath);
        QVERIFY(other->exec(hold));

        ScrivetApp::Setup setup = startupSetup(folder.path(), false);
        QList<int> tries;
        setup.openLockWait.perTry = std::chrono::milliseconds(0);
        setup.openLockWait.tries = 3;
        setup.openLockWait.beforeTry = [&](int attempt) {
            tries.append(attempt);
            if (attempt == letGoBeforeTry)
                other.reset();
        };
        ScrivetApp launch(std::move(setup));
        QCOMPARE(tries.size() + 1, triesMade);
        const QDir damagedCopies(
            folder.filePath(QLatin1StringView(appFolderName) + QStringLiteral("/backups/damaged")));
        QVERIFY2(damagedCopies.isEmpty(), qPrintable(damagedCopies.entryList().join(u' ')));
        if (letGoBeforeTry) {
            QVERIFY2(launch.services(),
                     launch.storeFailure() ? qPrintable(launch.storeFailure()->errorDescription()) : "");
            return;
        }
        QVERIFY(launch.storeFailure());
        QVERIFY(launch.storeFailure()->isLocked());
        const StoreRecoveryViewModel recovery(*launch.storeFailure());
        QVERIFY2(recovery.explanation().contains(QStringLiteral("Another program is using them")),
                 qPrintable(recovery.explanation()));
    }
};

QTEST_MAIN(TestHeldStoreLaunch)
#include "tst_held_store_launch.moc"
