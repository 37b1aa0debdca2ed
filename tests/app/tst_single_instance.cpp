/*
 * Checks the guard that allows one running copy per folder, with SingleInstance objects in one
 * process standing for separate starts. The first claim() on a folder succeeds; another made while
 * its holder lives fails and makes the holder emit activationRequested. Destroying the holder
 * frees the folder. Where no lock file can be made, claim() warns and still succeeds.
 */
#include "startup/SingleInstance.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace scrivet;

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSecondStartBringsTheFirstForwardAndStops()
    {
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QSignalSpy activation(&first, &SingleInstance::activationRequested);

        SingleInstance second(folder.path());
        QVERIFY(!second.claim());
        // The signal has to arrive while wait() runs the event loop; one emitted before that would
        // not end the wait.
        QVERIFY(activation.wait(5000));
        QCOMPARE(activation.size(), 1);
    }

    // A lock file that cannot be made is no sign of another copy: the start
    // goes on without the guard and says so in the log.
    void aLockThatCannotBeMadeLetsTheStartGoOn_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("a missing folder") << "missing";
        QTest::newRow("a file in the folder's place") << "file";
    }

    void aLockThatCannotBeMadeLetsTheStartGoOn()
    {
        QFETCH(QString, where);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("Scrivet"));
        if (where == u"file") {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        SingleInstance instance(folder);
        // Must come before claim(), as the message is expected from then on and the test fails if
        // it does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[SingleInstance\\] no lock file")));
        QVERIFY(instance.claim());
    }

    void theLockIsFreeAgainOnceTheFirstIsGone()
    {
        QTemporaryDir folder;
        {
            SingleInstance first(folder.path());
            QVERIFY(first.claim());
        }
        SingleInstance next(folder.path());
        QVERIFY(next.claim());
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
