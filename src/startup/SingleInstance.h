#pragma once

#include <QLockFile>
#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace scrivet {

// One running instance per user: a lock file in the application folder and
// a local socket beside it. The first start holds both; a later start asks
// the first, through the socket, to bring its window forward, and exits
// before it touches the store (so its backups never copy an open store).
// The window comes forward on the main thread, and the later start hears so
// once it has. A copy whose quit is decided answers instead that it quits,
// with how long its quit may still take: the later start waits, still
// before the store, until the lock is let go, and is then the one instance.
// The socket is answered on a thread of its own, so a copy whose main
// thread is busy with its quit (its last save) still answers at once, and a
// start that asked while the main thread was busy deciding (the save before
// quitting) is told that the copy quits as soon as it is decided, rather
// than being handed to a window that is going.
// A lock that no running copy answers for is taken over when its owner is
// gone (its process ended or its id is another user's process now, the
// machine has started again since, or the file was left empty or unreadable
// by a kill or a full disk); a copy that runs
// and cannot be reached keeps it, and the later start tells the writer. The
// lock file names the machine by its id as well as its host name: a lock of
// this machine under an earlier host name is this machine's.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // What a lock file records of the machine that wrote it.
    struct Machine {
        QString hostName;
        // Empty where the system gives none.
        QByteArray machineID;
        QByteArray bootID;

        // This machine, as it runs now.
        static Machine current();
    };

    // Asks whether a process runs, as a signal of 0 does: 0 when it may be
    // signalled, else the error (ESRCH: no such process; EPERM: it runs
    // under another user).
    using ProcessQuery = std::function<int(pid_t)>;

    // Runs on the socket's thread each time a later start's request has
    // been taken in (answered, or handed to the main thread): a test holds
    // the thread there, or learns that the request came.
    using RequestTaken = std::function<void()>;

    // `folder` is the application folder; it must exist. `machine` is the
    // one this process runs on; `askProcess` none asks the system.
    explicit SingleInstance(const QString &folder, Machine machine = Machine::current(), ProcessQuery askProcess = {},
                            RequestTaken requestTaken = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance, or when no lock file
    // can be made at all (logged; the process goes on unguarded). False when
    // another copy answered (it has been asked to come forward), or when a
    // stale lock could not be taken over: lastError() then gives the
    // sentence to show the writer.
    bool claim();
    const std::optional<QString> &lastError() const { return m_lastError; }

    // This copy's quit is decided and ends within `longest`: a later start,
    // and one still waiting for the main thread, is no longer brought
    // forward here but told to wait for this process.
    void beginQuitting(std::chrono::milliseconds longest);

signals:
    // A later start asked this instance to come forward.
    void activationRequested();

private:
    // The lock's owner, worded for the writer, while it may still run: its
    // process is alive on this machine in this boot, or it runs on another
    // machine sharing the folder. None when the owner is gone or not written.
    std::optional<QString> runningOwner() const;
    void listen();
    // Takes one later start's request in, on the socket's thread.
    void answer(QLocalSocket *socket);
    // Tells a later start what this copy does now, on the socket's thread,
    // and closes the connection: that it quits, or nothing (it came forward).
    void settle(QLocalSocket *socket);

    Machine m_machine;
    ProcessQuery m_askProcess;
    RequestTaken m_requestTaken;
    QString m_socketPath;
    QLockFile m_lock;
    // The server lives on m_listening and is deleted there as the thread
    // ends.
    QThread m_listening;
    QLocalServer *m_server = nullptr;
    // How long the quit decided may still take, in milliseconds; negative
    // while this copy runs.
    std::atomic<qint64> m_quitsWithinMs{-1};
    std::optional<QString> m_lastError;
};

} // namespace scrivet
