#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace scrivet {

// One running instance per user: a lock file in the application folder and
// a local socket beside it. The first start holds both; a later start asks
// the first, through the socket, to bring its window forward, and exits
// before it touches the store (so its backups never copy an open store).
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

    // `folder` is the application folder; it must exist. `machine` is the
    // one this process runs on; `askProcess` none asks the system.
    explicit SingleInstance(const QString &folder, Machine machine = Machine::current(), ProcessQuery askProcess = {},
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance, or when no lock file
    // can be made at all (logged; the process goes on unguarded). False when
    // another copy answered (it has been asked to come forward), or when a
    // stale lock could not be taken over: lastError() then gives the
    // sentence to show the writer.
    bool claim();
    const std::optional<QString> &lastError() const { return m_lastError; }

signals:
    // A later start asked this instance to come forward.
    void activationRequested();

private:
    // Asks the running copy, if one answers, to come forward.
    bool activateRunningCopy();
    // The lock's owner, worded for the writer, while it may still run: its
    // process is alive on this machine in this boot, or it runs on another
    // machine sharing the folder. None when the owner is gone or not written.
    std::optional<QString> runningOwner() const;
    void listen();

    Machine m_machine;
    ProcessQuery m_askProcess;
    QString m_socketPath;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::optional<QString> m_lastError;
};

} // namespace scrivet
