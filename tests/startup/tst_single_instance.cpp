#include "LogLines.h"
#include "Screenshot.h"
#include "shell/StartFailureAlert.h"
#include "startup/SingleInstance.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <future>
#include <limits>
#include <memory>
#include <thread>

using namespace scrivet;
using namespace scrivet::test;
using namespace std::chrono_literals;

namespace {

// What a later start made of the copy it found.
struct StartOutcome {
    bool claimed = false;
    std::optional<QString> error;
};

// A later start over `folder`, made on a thread of its own as another
// process's would be, while this thread takes its events: a copy living
// here comes forward on it, as on a process's main thread.
StartOutcome startElsewhere(const QString &folder)
{
    std::future<StartOutcome> start = std::async(std::launch::async, [folder] {
        SingleInstance later(folder);
        const bool claimed = later.claim();
        return StartOutcome{claimed, later.lastError()};
    });
    QTest::qWaitFor([&start] { return start.wait_for(0s) == std::future_status::ready; }, 20000);
    return start.get();
}

// Runs once, on the first request a copy takes in, however many come.
struct FirstRequest {
    std::promise<void> taken;
    std::atomic_flag seen;

    SingleInstance::RequestTaken hook(std::function<void()> then = {})
    {
        return [this, then = std::move(then)] {
            if (seen.test_and_set())
                return;
            taken.set_value();
            if (then)
                then();
        };
    }
};

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSecondStartBringsTheFirstForwardAndStops()
    {
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QSignalSpy activation(&first, &SingleInstance::activationRequested);

        const StartOutcome second = startElsewhere(folder.path());
        QVERIFY(!second.claimed);
        QVERIFY(!second.error);
        // The window came forward before the start was told so.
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
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[SingleInstance\\] no lock file")));
        QVERIFY(instance.claim());
    }

    // A lock file that no running copy answers for is stale, whatever it
    // holds: the start takes it over and is the one a later start reaches.
    void aLockNobodyAnswersForIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty, as a kill while it was written leaves it") << QByteArray();
        QTest::newRow("unreadable bytes") << QByteArray("\xff\xfe\x00garbage", 10);
        QTest::newRow("no process id") << QByteArray("\nscrivet\n\n");
    }

    void aLockNobodyAnswersForIsTakenOver()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir folder;
        QFile left(folder.filePath(QStringLiteral("scrivet.lock")));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write(contents);
        left.close();

        SingleInstance start(folder.path());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[SingleInstance\\] no running copy")));
        QVERIFY(start.claim());
        QVERIFY(!start.lastError());
        QSignalSpy activation(&start, &SingleInstance::activationRequested);
        const StartOutcome later = startElsewhere(folder.path());
        QVERIFY(!later.claimed);
        QVERIFY(!later.error);
        QCOMPARE(activation.size(), 1);
    }

    // A copy that runs but cannot be reached (it could not listen: a socket
    // path too long, a folder without local sockets) keeps its lock and the
    // store: the later start does not take the lock over, and tells the
    // writer why nothing opens.
    void aRunningCopyThatCannotBeReachedKeepsItsLock_data()
    {
        QTest::addColumn<QString>("copy");
        QTest::newRow("a copy whose socket path is too long") << QStringLiteral("long path");
        QTest::newRow("a running copy's lock, held by no file lock") << QStringLiteral("written");
    }

    void aRunningCopyThatCannotBeReachedKeepsItsLock()
    {
        QFETCH(QString, copy);
        QTemporaryDir root;
        QString folder = root.path();
        std::unique_ptr<SingleInstance> first;
        if (copy == u"long path") {
            // Longer than a local socket's address can be.
            folder += u'/' + QString(120, u'f');
            QVERIFY(QDir().mkpath(folder));
            first = std::make_unique<SingleInstance>(folder);
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^\\[SingleInstance\\] cannot listen")));
            QVERIFY(first->claim());
        } else {
            // This process stands for the copy: it runs, under the program
            // name its lock file gives, on this machine.
            QFile written(QDir(folder).filePath(QStringLiteral("scrivet.lock")));
            QVERIFY(written.open(QIODevice::WriteOnly));
            written.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                          QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
                          QSysInfo::machineHostName().toUtf8() + '\n');
        }
        const QString lockPath = QDir(folder).filePath(QStringLiteral("scrivet.lock"));
        const QByteArray owner = [&] {
            QFile lock(lockPath);
            return lock.open(QIODevice::ReadOnly) ? lock.readAll() : QByteArray();
        }();

        SingleInstance later(folder);
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(
                QStringLiteral("^\\[SingleInstance\\] process %1 holds").arg(QCoreApplication::applicationPid())));
        QVERIFY(!later.claim());
        QVERIFY(later.lastError());
        QVERIFY2(later.lastError()->contains(QStringLiteral("another copy of it is still open")),
                 qPrintable(*later.lastError()));
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::ReadOnly));
        QCOMPARE(lock.readAll(), owner);
    }

    // A lock is judged by the machine that wrote it, known by its id rather
    // than its host name: on this machine its process decides, and a lock of
    // an earlier boot has no owner left; only another machine's is refused.
    // A refusal names the lock file that stands in the way.
    void aLockIsJudgedByTheMachineThatWroteIt_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QByteArray>("machineID");
        QTest::addColumn<QByteArray>("bootID");
        QTest::addColumn<bool>("ownerRuns");
        QTest::addColumn<QString>("refusedAs");
        // The machine the start runs on, as a lock file records it.
        const QByteArray host = "writers-desk", machine = "5f0c9e", boot = "boot-2";
        const QString running = QStringLiteral("process %1").arg(QCoreApplication::applicationPid());
        QTest::newRow("a crash under an earlier host name")
            << QByteArray("cafe-wifi") << machine << boot << false << QString();
        QTest::newRow("a copy running under an earlier host name")
            << QByteArray("cafe-wifi") << machine << boot << true << running;
        QTest::newRow("this machine, a copy that has ended") << host << machine << boot << false << QString();
        QTest::newRow("this machine, a copy of an earlier boot")
            << host << machine << QByteArray("boot-1") << true << QString();
        QTest::newRow("another machine under the same host name")
            << host << QByteArray("a71d04") << boot << false << QStringLiteral("on \u201cwriters-desk\u201d");
        QTest::newRow("another machine") << QByteArray("studio") << QByteArray("a71d04") << boot << false
                                         << QStringLiteral("on \u201cstudio\u201d");
        QTest::newRow("an older lock without ids, another host name")
            << QByteArray("studio") << QByteArray() << QByteArray() << false << QStringLiteral("on \u201cstudio\u201d");
    }

    void aLockIsJudgedByTheMachineThatWroteIt()
    {
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, machineID);
        QFETCH(QByteArray, bootID);
        QFETCH(bool, ownerRuns);
        QFETCH(QString, refusedAs);
        QTemporaryDir folder;
        const QString lockPath = folder.filePath(QStringLiteral("scrivet.lock"));
        // An owner that runs is this process, under its own program name; one
        // that has ended has a process id no process can have.
        const QByteArray pid = ownerRuns ? QByteArray::number(QCoreApplication::applicationPid())
                                         : QByteArray::number(std::numeric_limits<int>::max());
        QByteArray contents =
            pid + '\n' + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' + host + '\n';
        if (!machineID.isEmpty())
            contents += machineID + '\n' + bootID + '\n';
        QFile written(lockPath);
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write(contents);
        written.close();

        SingleInstance start(folder.path(),
                             SingleInstance::Machine{QStringLiteral("writers-desk"), "5f0c9e", "boot-2"});
        const bool claimed = start.claim();
        if (refusedAs.isEmpty()) {
            QVERIFY2(claimed, qPrintable(start.lastError().value_or(QString())));
            QVERIFY(!start.lastError());
            QSignalSpy activation(&start, &SingleInstance::activationRequested);
            QVERIFY(!startElsewhere(folder.path()).claimed);
            QCOMPARE(activation.size(), 1);
            return;
        }
        QVERIFY(!claimed);
        QVERIFY(start.lastError());
        QVERIFY2(start.lastError()->contains(QStringLiteral("(%1)").arg(refusedAs)), qPrintable(*start.lastError()));
        QVERIFY2(start.lastError()->contains(QStringLiteral("\u201c%1\u201d").arg(lockPath)),
                 qPrintable(*start.lastError()));
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::ReadOnly));
        QCOMPARE(lock.readAll(), contents);
    }

    // The lock file lies in the writer's own folder, written by the writer's
    // own copy: a process that is not the writer's (the system will not
    // signal it) took the copy's id over after it ended, and an id no
    // process can have names none, even where it would wrap to one that runs.
    void aLockOfNoCopyOfThisWritersIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("pid");
        QTest::addColumn<int>("signalError");
        const qint64 self = QCoreApplication::applicationPid();
        // What wraps to -1, to all processes, and to this one.
        constexpr qint64 wrap = qint64(1) << 32;
        QTest::newRow("a process of another user, under this program's name") << QByteArray::number(self) << EPERM;
        QTest::newRow("an id past any process's, wrapping to -1") << QByteArray::number(wrap - 1) << 0;
        QTest::newRow("an id past any process's, wrapping to this one") << QByteArray::number(wrap + self) << 0;
        QTest::newRow("a negative id") << QByteArray("-1") << 0;
        QTest::newRow("an id of 0") << QByteArray("0") << 0;
    }

    void aLockOfNoCopyOfThisWritersIsTakenOver()
    {
        QFETCH(QByteArray, pid);
        QFETCH(int, signalError);
        QTemporaryDir folder;
        QFile written(folder.filePath(QStringLiteral("scrivet.lock")));
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write(pid + '\n' + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() +
                      "\nwriters-desk\n5f0c9e\nboot-2\n");
        written.close();

        // The system's answer where the row gives none; else the row's for
        // every live process.
        SingleInstance::ProcessQuery ask;
        if (signalError != 0)
            ask = [signalError](pid_t asked) { return ::kill(asked, 0) == 0 ? signalError : errno; };
        SingleInstance start(folder.path(), SingleInstance::Machine{QStringLiteral("writers-desk"), "5f0c9e", "boot-2"},
                             ask);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[SingleInstance\\] no running copy")));
        QVERIFY2(start.claim(), qPrintable(start.lastError().value_or(QString())));
        QVERIFY(!start.lastError());
        QSignalSpy activation(&start, &SingleInstance::activationRequested);
        QVERIFY(!startElsewhere(folder.path()).claimed);
        QCOMPARE(activation.size(), 1);
    }

    // A copy that has just taken the lock (its file still empty) and listens
    // a moment later is answered, not taken over.
    void aCopyThatListensAMomentLaterIsNotTakenOver()
    {
        QTemporaryDir folder;
        QFile starting(folder.filePath(QStringLiteral("scrivet.lock")));
        QVERIFY(starting.open(QIODevice::WriteOnly));
        starting.close();
        std::promise<void> done;
        std::thread copy([&folder, finished = done.get_future()] {
            // The other copy's start-up between its lock and its socket.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            QLocalServer server;
            server.listen(folder.filePath(QStringLiteral("scrivet.socket")));
            // Once it listens it reads the request and closes, as a copy
            // that comes forward does.
            if (server.waitForNewConnection(5000)) {
                QLocalSocket *asked = server.nextPendingConnection();
                asked->waitForReadyRead(5000);
                asked->disconnectFromServer();
            }
            finished.wait();
        });
        SingleInstance start(folder.path());
        const bool claimed = start.claim();
        done.set_value();
        copy.join();
        QVERIFY(!claimed);
        QVERIFY(!start.lastError());
    }

    // A stale lock that cannot be removed keeps the start from going on: it
    // tells the writer which file stands in the way rather than ending
    // without a word.
    void aStaleLockThatCannotBeRemovedIsToldToTheWriter()
    {
        QTemporaryDir folder;
        const QString lock = folder.filePath(QStringLiteral("scrivet.lock"));
        QVERIFY(QDir().mkpath(lock + QStringLiteral("/held")));

        SingleInstance start(folder.path());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[SingleInstance\\] no running copy")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\[SingleInstance\\] cannot take over")));
        QVERIFY(!start.claim());
        QVERIFY(start.lastError());
        QVERIFY(start.lastError()->contains(lock));

        const std::unique_ptr<AlertSheet> alert = startFailureAlert(*start.lastError());
        alert->show();
        QVERIFY(QTest::qWaitForWindowExposed(alert.get()));
        QCOMPARE(alert->message(), *start.lastError());
        QVERIFY(alert->findChild<QAbstractButton *>(QStringLiteral("quit")));
        screenshot(alert.get(), QStringLiteral("app-start-failure"));
    }

    // A start while the running copy quits is not handed to the window that
    // is going: told so, it waits for that copy to end and is then the one
    // instance, which a later start reaches. A copy that outlasts the time
    // its quit gave keeps its lock, and the start tells the writer why
    // nothing opens.
    void aStartWhileTheCopyQuitsWaitsForItToEnd_data()
    {
        QTest::addColumn<int>("quitsWithinMs");
        QTest::addColumn<bool>("endsMeanwhile");
        QTest::newRow("the copy ends while the start waits") << 60000 << true;
        QTest::newRow("the copy outlasts its quit") << 0 << false;
    }

    void aStartWhileTheCopyQuitsWaitsForItToEnd()
    {
        QFETCH(int, quitsWithinMs);
        QFETCH(bool, endsMeanwhile);
        QTemporaryDir folder;
        auto first = std::make_unique<SingleInstance>(folder.path());
        QVERIFY(first->claim());
        QSignalSpy activation(first.get(), &SingleInstance::activationRequested);
        first->beginQuitting(std::chrono::milliseconds(quitsWithinMs));

        struct Outcome {
            bool claimed = false;
            std::optional<QString> error;
            bool reachedByTheNextStart = false;
        };
        const LogLines lines({QStringLiteral("[SingleInstance]")});
        // The start is a process of its own: it waits on a thread of the
        // test's while the quitting copy lives on here.
        std::future<Outcome> start = std::async(std::launch::async, [&folder] {
            SingleInstance later(folder.path());
            Outcome outcome{later.claim(), later.lastError()};
            if (outcome.claimed) {
                // The start, the one instance now, takes its events while
                // the next start asks it, as its process's main thread
                // would (the loop gives this thread its event dispatcher).
                const QEventLoop events;
                const StartOutcome next = startElsewhere(folder.path());
                outcome.reachedByTheNextStart = !next.claimed && !next.error;
            }
            return outcome;
        });
        const auto answered = [&start] { return start.wait_for(0s) == std::future_status::ready; };
        if (endsMeanwhile) {
            QTRY_VERIFY(lines.contains(QStringLiteral("is quitting")) || answered());
            QVERIFY(!answered());
            first.reset();
        }
        const Outcome outcome = start.get();
        QCoreApplication::processEvents();
        QCOMPARE(activation.size(), 0);
        QVERIFY(lines.contains(QStringLiteral("is quitting")));
        QCOMPARE(outcome.claimed, endsMeanwhile);
        if (endsMeanwhile) {
            QVERIFY(!outcome.error);
            QVERIFY(outcome.reachedByTheNextStart);
            return;
        }
        QVERIFY(outcome.error);
        QVERIFY2(outcome.error->contains(QStringLiteral("another copy of it is still open")),
                 qPrintable(*outcome.error));
    }

    // A start that asks while the copy's main thread is busy deciding
    // whether to quit (the save before quitting) is answered once that is
    // decided: when the quit is, it waits for the copy to end and is then
    // the one instance, and the window that is going is not brought
    // forward; when the writer stays (the quit sheet), the window comes
    // forward and the start stops.
    void aStartWhileTheQuitIsBeingDecidedIsAnsweredOnceItIs_data()
    {
        QTest::addColumn<bool>("quits");
        QTest::newRow("the quit is decided") << true;
        QTest::newRow("the writer stays") << false;
    }

    void aStartWhileTheQuitIsBeingDecidedIsAnsweredOnceItIs()
    {
        QFETCH(bool, quits);
        QTemporaryDir folder;
        FirstRequest request;
        auto first = std::make_unique<SingleInstance>(folder.path(), SingleInstance::Machine::current(),
                                                      SingleInstance::ProcessQuery(), request.hook());
        QVERIFY(first->claim());
        QSignalSpy activation(first.get(), &SingleInstance::activationRequested);
        const LogLines lines({QStringLiteral("[SingleInstance]")});
        std::future<StartOutcome> start = std::async(std::launch::async, [&folder] {
            SingleInstance later(folder.path());
            const bool claimed = later.claim();
            return StartOutcome{claimed, later.lastError()};
        });
        const auto answered = [&start] { return start.wait_for(0s) == std::future_status::ready; };
        // This thread takes no events until the request has come.
        QCOMPARE(request.taken.get_future().wait_for(20s), std::future_status::ready);
        if (quits) {
            first->beginQuitting(60s);
            // The request reaches the main thread only now, with the quit
            // decided.
            QCoreApplication::processEvents();
            QTRY_VERIFY(lines.contains(QStringLiteral("is quitting")) || answered());
            QVERIFY(!answered());
            first.reset();
        }
        QTRY_VERIFY_WITH_TIMEOUT(answered(), 20000);
        const StartOutcome outcome = start.get();
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.claimed, quits);
        QCOMPARE(activation.size(), quits ? 0 : 1);
    }

    // Once the copy has said it quits, the start waits for its lock until
    // the end the copy gave, whatever the copy does meanwhile: a connection
    // it closes without a word, or refuses (its server closed before its
    // lock goes), is not its window coming forward, nor is a silence (a
    // copy held up), which lasts at most until that end.
    void aStartWaitsUntilTheEndTheQuittingCopyGave_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<int>("quitsWithinMs");
        QTest::addColumn<bool>("claims");
        QTest::newRow("closes a connection without a word") << QStringLiteral("closes") << 20000 << true;
        QTest::newRow("refuses connections") << QStringLiteral("refuses") << 20000 << true;
        QTest::newRow("keeps silent past its end") << QStringLiteral("silent") << 300 << false;
    }

    void aStartWaitsUntilTheEndTheQuittingCopyGave()
    {
        QFETCH(QString, then);
        QFETCH(int, quitsWithinMs);
        QFETCH(bool, claims);
        QTemporaryDir folder;
        const QString socketPath = folder.filePath(QStringLiteral("scrivet.socket"));
        // The copy stands for another process: its lock, and a socket on a
        // thread of its own that says the copy quits and then does as the
        // row gives; it ends (closes its server, then lets go of its lock)
        // when asked a third time, or, refusing, a moment after it closed.
        QLockFile lock(folder.filePath(QStringLiteral("scrivet.lock")));
        QVERIFY(lock.tryLock(0));
        std::promise<void> listening;
        std::promise<void> testEnded;
        std::shared_future<void> ended = testEnded.get_future().share();
        const std::unique_ptr<QThread> copy(QThread::create([&, then, socketPath, quitsWithinMs] {
            QLocalServer server;
            server.listen(socketPath);
            listening.set_value();
            for (int asked = 1; server.waitForNewConnection(20000); ++asked) {
                QLocalSocket *socket = server.nextPendingConnection();
                socket->waitForReadyRead(20000);
                socket->readAll();
                if (asked == 1) {
                    socket->write("quitting " + QByteArray::number(quitsWithinMs) + '\n');
                    socket->waitForBytesWritten(20000);
                }
                if (asked > 1 && then == u"silent") {
                    ended.wait();
                    return;
                }
                socket->disconnectFromServer();
                if (asked == 1 && then == u"refuses") {
                    server.close();
                    std::this_thread::sleep_for(300ms);
                    lock.unlock();
                    return;
                }
                if (asked == 3) {
                    server.close();
                    lock.unlock();
                    return;
                }
            }
        }));
        copy->start();
        listening.get_future().wait();
        const LogLines lines({QStringLiteral("[SingleInstance]")});
        SingleInstance start(folder.path());
        const bool claimed = start.claim();
        testEnded.set_value();
        copy->wait();
        QVERIFY(lines.contains(QStringLiteral("is quitting")));
        QCOMPARE(claimed, claims);
        QVERIFY2(!lines.contains(QStringLiteral("no running copy answers")), qPrintable(lines.lines().join(u'\n')));
        if (claims) {
            QVERIFY(!start.lastError());
            return;
        }
        QVERIFY(start.lastError());
        QVERIFY2(start.lastError()->contains(QStringLiteral("another copy of it is still open")),
                 qPrintable(*start.lastError()));
    }

    // A copy's server closes before its lock goes, however late its socket
    // thread gets to the close: the next copy, which listens as soon as it
    // holds the lock, keeps its socket, and a later start reaches it.
    void theNextCopyKeepsItsSocketWhenTheOldOneClosesLate()
    {
        QTemporaryDir folder;
        const QString socketPath = folder.filePath(QStringLiteral("scrivet.socket"));
        const QString lockPath = folder.filePath(QStringLiteral("scrivet.lock"));
        // The old copy's socket thread is held, as a machine under load may
        // hold it, from the first request it takes in until the next copy
        // holds the lock, or until a while into the old copy's end if the
        // lock is still held then.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        FirstRequest request;
        auto first = std::make_unique<SingleInstance>(folder.path(), SingleInstance::Machine::current(),
                                                      SingleInstance::ProcessQuery(),
                                                      request.hook([released] { released.wait(); }));
        QVERIFY(first->claim());
        first->beginQuitting(60s);
        QLocalSocket holding;
        holding.connectToServer(socketPath);
        QVERIFY(holding.waitForConnected(5000));
        holding.write("activate\n");
        QVERIFY(holding.waitForBytesWritten(5000));
        QCOMPARE(request.taken.get_future().wait_for(20s), std::future_status::ready);

        std::promise<void> ending;
        std::promise<void> firstGone;
        std::promise<bool> nextClaimed;
        std::promise<void> testEnded;
        bool lockFreeWhileHeld = false;
        std::thread next([&] {
            ending.get_future().wait();
            // The lock, watched a while into the old copy's end.
            QLockFile probe(lockPath);
            probe.setStaleLockTime(0);
            const QDeadlineTimer closing(300);
            while (!closing.hasExpired() && !lockFreeWhileHeld) {
                lockFreeWhileHeld = probe.tryLock(0);
                std::this_thread::sleep_for(2ms);
            }
            if (lockFreeWhileHeld) {
                probe.unlock();
            } else {
                release.set_value();
                firstGone.get_future().wait();
            }
            SingleInstance copy(folder.path());
            nextClaimed.set_value(copy.claim());
            // A lock let go early: the old copy's socket thread gets to its
            // close only now, once the next copy listens.
            if (lockFreeWhileHeld)
                release.set_value();
            testEnded.get_future().wait();
        });
        ending.set_value();
        first.reset();
        firstGone.set_value();
        const bool claimed = nextClaimed.get_future().get();
        QLocalSocket later;
        later.connectToServer(socketPath);
        const bool reached = later.waitForConnected(1000);
        testEnded.set_value();
        next.join();
        QVERIFY(claimed);
        QVERIFY(reached);
        QVERIFY(!lockFreeWhileHeld);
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
