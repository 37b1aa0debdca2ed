#include "startup/SingleInstance.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <limits>

namespace scrivet {

namespace {

constexpr int connectTimeoutMs = 2000;
constexpr int listenGraceMs = 1000;
// A copy closes the connection once its main thread has brought the window
// forward, which the save before quitting may hold up for a second or two,
// or answers at once that it quits. A longer silence is a copy busier
// still, or an earlier build's, which brings its window forward when it can.
constexpr int answerWaitMs = 5000;
constexpr int retryIntervalMs = 100;
const QByteArray activateMessage = QByteArrayLiteral("activate\n");
// Followed by how long the quit may still take, in milliseconds, and a newline.
const QByteArray quittingAnswer = QByteArrayLiteral("quitting ");

// What a later start heard from the copy behind the lock.
struct Answer {
    // A copy took the request.
    bool reached = false;
    // The copy said it is quitting, and may take this long still; none when
    // it said nothing.
    std::optional<std::chrono::milliseconds> quitsWithin;
};

// Asks the copy listening at `socketPath`, if one answers, to come forward.
// `quitEnd` is the end a copy that said it quits gave, if one did: it is
// asked once, and its answer waited for until then.
Answer askRunningCopy(const QString &socketPath, const std::optional<QDeadlineTimer> &quitEnd)
{
    // A copy started a moment ago holds the lock before it listens: it is
    // given a short while to answer before its lock counts as stale.
    const QDeadlineTimer connecting = quitEnd ? QDeadlineTimer(0) : QDeadlineTimer(listenGraceMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(connectTimeoutMs))
            break;
        if (connecting.hasExpired())
            return {};
        QThread::msleep(retryIntervalMs);
    }
    socket.write(activateMessage);
    socket.waitForBytesWritten(connectTimeoutMs);
    // A copy that comes forward closes the connection without a word.
    const QDeadlineTimer answering = quitEnd ? *quitEnd : QDeadlineTimer(answerWaitMs);
    QByteArray reply;
    while (!reply.contains('\n') && socket.state() == QLocalSocket::ConnectedState && !answering.hasExpired()) {
        socket.waitForReadyRead(int(std::min<qint64>(answering.remainingTime(), std::numeric_limits<int>::max())));
        reply += socket.readAll();
    }
    reply += socket.readAll();
    socket.abort();
    if (!reply.startsWith(quittingAnswer) || !reply.endsWith('\n'))
        return {true, std::nullopt};
    const qint64 ms = reply.mid(quittingAnswer.size()).trimmed().toLongLong();
    return {true, std::chrono::milliseconds(std::max<qint64>(ms, 0))};
}

// What the lock file says of its owner, one line each, as QLockFile writes
// it: the process id, the program's name, the host name, the machine's id
// and the boot's id (the last two missing from files of older writers).
struct LockOwner {
    pid_t pid = 0;
    QString program;
    SingleInstance::Machine machine;
};

std::optional<LockOwner> readLockOwner(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    const auto line = [&lines](qsizetype index) { return index < lines.size() ? lines.at(index) : QByteArray(); };
    bool isNumber = false;
    const qint64 pid = line(0).toLongLong(&isNumber);
    // An id no process can have names none: cut to a pid_t it could name
    // another, or every process (-1).
    if (!isNumber || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    return LockOwner{pid_t(pid), QString::fromUtf8(line(1)), {QString::fromUtf8(line(2)), line(3), line(4)}};
}

// Whether the lock was written on this machine: by its id where both have
// one (the host name may have changed since), else by the host name.
bool isThisMachine(const SingleInstance::Machine &owner, const SingleInstance::Machine &self)
{
    if (!owner.machineID.isEmpty() && !self.machineID.isEmpty())
        return owner.machineID == self.machineID;
    return owner.hostName.isEmpty() || owner.hostName == self.hostName;
}

} // namespace

SingleInstance::Machine SingleInstance::Machine::current()
{
    return Machine{QSysInfo::machineHostName(), QSysInfo::machineUniqueId(), QSysInfo::bootUniqueId()};
}

SingleInstance::SingleInstance(const QString &folder, Machine machine, ProcessQuery askProcess,
                               RequestTaken requestTaken, QObject *parent)
    : QObject(parent)
    , m_machine(std::move(machine))
    , m_askProcess(askProcess ? std::move(askProcess) : [](pid_t pid) { return ::kill(pid, 0) == 0 ? 0 : errno; })
    , m_requestTaken(std::move(requestTaken))
    , m_socketPath(folder + QStringLiteral("/scrivet.socket"))
    , m_lock(folder + QStringLiteral("/scrivet.lock"))
{
    // A lock is stale only when no running copy stands behind it, never by age.
    m_lock.setStaleLockTime(0);
    m_listening.setObjectName(QStringLiteral("SingleInstance"));
}

SingleInstance::~SingleInstance()
{
    // The server closes on its thread, however late that thread gets to it,
    // before the lock goes: the next copy, which listens once it holds the
    // lock, never has its socket removed by this one's close. A start that
    // finds the socket closed and the lock still held meanwhile has been told
    // that this copy quits, and waits for the lock.
    if (m_server)
        m_server->deleteLater();
    m_listening.quit();
    m_listening.wait();
    m_lock.unlock();
}

void SingleInstance::beginQuitting(std::chrono::milliseconds longest)
{
    m_quitsWithinMs = std::max<qint64>(longest.count(), 0);
    // The starts still waiting for the main thread are told now.
    if (m_server)
        QMetaObject::invokeMethod(m_server, [this] {
            const QList<QLocalSocket *> asking = m_server->findChildren<QLocalSocket *>(Qt::FindDirectChildrenOnly);
            for (QLocalSocket *socket : asking)
                settle(socket);
        });
}

bool SingleInstance::claim()
{
    m_lastError.reset();
    if (m_lock.tryLock(0)) {
        listen();
        return true;
    }
    if (m_lock.error() != QLockFile::LockFailedError) {
        // No lock file could be made (an unwritable folder, a full disk): no
        // other copy is known to run, so this one goes on unguarded and the
        // store reports its own trouble.
        qWarning("%s",
                 qUtf8Printable(QStringLiteral("[SingleInstance] no lock file at %1 (error %2); going on "
                                               "without the single-instance guard")
                                    .arg(m_lock.fileName(), QString::number(int(m_lock.error())))));
        return true;
    }
    // A copy that said it quits is asked again until it has let go of the
    // lock, or has outrun the end it gave. Nothing else it does meanwhile
    // counts as coming forward: not a silence (a copy held up), nor a
    // refused connection or one closed without a word (its server closing
    // before its lock goes).
    std::optional<QDeadlineTimer> quitEnd;
    for (;;) {
        const Answer answer = askRunningCopy(m_socketPath, quitEnd);
        if (!quitEnd && answer.quitsWithin) {
            quitEnd.emplace(*answer.quitsWithin);
            qInfo("%s",
                  qUtf8Printable(QStringLiteral("[SingleInstance] the copy holding %1 is quitting; waiting up to "
                                                "%2 ms for it to end")
                                     .arg(m_lock.fileName(), QString::number(answer.quitsWithin->count()))));
        }
        if (!quitEnd) {
            if (!answer.reached)
                break;
            // A copy that came forward keeps the lock, unless it ended as
            // it was asked.
            if (!m_lock.tryLock(0))
                return false;
            listen();
            return true;
        }
        if (m_lock.tryLock(0)) {
            listen();
            return true;
        }
        if (quitEnd->hasExpired())
            break;
        QThread::msleep(retryIntervalMs);
    }
    // Nobody listens behind the lock, or the copy behind it has not ended
    // within the time its quit gave. A copy that could not listen (a folder
    // without local sockets, a socket path too long) still writes the store:
    // the lock is taken over only when its owner is known to be gone, or is
    // not known at all (nothing, or no owner, written before a kill).
    if (const std::optional<QString> owner = runningOwner()) {
        qWarning("%s",
                 qUtf8Printable(QStringLiteral("[SingleInstance] %1 holds %2 and does not answer; not "
                                               "taking the lock over")
                                    .arg(*owner, m_lock.fileName())));
        m_lastError = QStringLiteral("Scrivet can't start because another copy of it is still open (%1) and "
                                     "doesn't answer. Quit that copy, then open Scrivet again. If no other copy "
                                     "is open, remove \u201c%2\u201d, then open Scrivet again.")
                          .arg(*owner, m_lock.fileName());
        return false;
    }
    qWarning("%s",
             qUtf8Printable(QStringLiteral("[SingleInstance] no running copy answers for %1; taking the "
                                           "lock over")
                                .arg(m_lock.fileName())));
    m_lock.removeStaleLockFile();
    if (m_lock.tryLock(0)) {
        listen();
        return true;
    }
    qWarning("%s",
             qUtf8Printable(QStringLiteral("[SingleInstance] cannot take over %1 (error %2)")
                                .arg(m_lock.fileName(), QString::number(int(m_lock.error())))));
    m_lastError = QStringLiteral("Scrivet can't start because an earlier run left its lock file behind and it "
                                 "can't be removed. Remove \u201c%1\u201d, then open Scrivet again.")
                      .arg(m_lock.fileName());
    return false;
}

std::optional<QString> SingleInstance::runningOwner() const
{
    const std::optional<LockOwner> owner = readLockOwner(m_lock.fileName());
    if (!owner)
        return std::nullopt;
    if (!isThisMachine(owner->machine, m_machine))
        return QStringLiteral("on \u201c%1\u201d").arg(owner->machine.hostName);
    // No process outlives the boot it started in.
    if (!owner->machine.bootID.isEmpty() && !m_machine.bootID.isEmpty() && owner->machine.bootID != m_machine.bootID)
        return std::nullopt;
    // Only the writer's own copies write a lock into the writer's folder: a
    // process this writer may not signal (EPERM, another user's) is not one
    // of them but took an ended copy's id over.
    if (m_askProcess(owner->pid) != 0)
        return std::nullopt;
    // A process id reused since by another program is no copy.
    const QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(owner->pid)).symLinkTarget();
    if (!program.isEmpty() && !owner->program.isEmpty() &&
        QFileInfo(program).fileName().remove(QStringLiteral(" (deleted)")) != QFileInfo(owner->program).fileName())
        return std::nullopt;
    return QStringLiteral("process %1").arg(owner->pid);
}

void SingleInstance::listen()
{
    m_listening.start();
    m_server = new QLocalServer;
    m_server->moveToThread(&m_listening);
    QString failure;
    QMetaObject::invokeMethod(
        m_server,
        [this, &failure] {
            // The socket a crashed instance left behind goes first.
            QLocalServer::removeServer(m_socketPath);
            m_server->setSocketOptions(QLocalServer::UserAccessOption);
            connect(m_server, &QLocalServer::newConnection, m_server, [this] {
                while (QLocalSocket *socket = m_server->nextPendingConnection()) {
                    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { answer(socket); });
                    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                }
            });
            if (!m_server->listen(m_socketPath))
                failure = m_server->errorString();
        },
        Qt::BlockingQueuedConnection);
    if (!failure.isEmpty())
        qWarning("%s",
                 qUtf8Printable(QStringLiteral("[SingleInstance] cannot listen on %1: %2").arg(m_socketPath, failure)));
}

void SingleInstance::answer(QLocalSocket *socket)
{
    if (!socket->readAll().contains(activateMessage)) {
        socket->disconnectFromServer();
    } else if (m_quitsWithinMs >= 0) {
        settle(socket);
    } else {
        // The window comes forward on the main thread, unless the quit is
        // decided first: the start hears which once it is known.
        QMetaObject::invokeMethod(
            this,
            [this, asked = QPointer<QLocalSocket>(socket)] {
                if (m_quitsWithinMs < 0)
                    emit activationRequested();
                QMetaObject::invokeMethod(m_server, [this, asked] {
                    if (asked)
                        settle(asked);
                });
            },
            Qt::QueuedConnection);
    }
    if (m_requestTaken)
        m_requestTaken();
}

void SingleInstance::settle(QLocalSocket *socket)
{
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    const qint64 quitsWithinMs = m_quitsWithinMs;
    if (quitsWithinMs >= 0) {
        socket->write(quittingAnswer + QByteArray::number(quitsWithinMs) + '\n');
        // Written out before the server may close, with this copy's end.
        socket->flush();
    }
    socket->disconnectFromServer();
}

} // namespace scrivet
