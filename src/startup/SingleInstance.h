#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>
#include <optional>

namespace scrivet {

// One running instance per user: a lock file in the application folder and
// a local socket beside it. The first start holds both; a later start asks
// the first, through the socket, to bring its window forward, and exits
// before it touches the store (so its backups never copy an open store).
// A lock that no running copy answers for (its process is gone, or the file
// was left empty or unreadable by a kill or a full disk) is stale and is
// taken over.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // `folder` is the application folder; it must exist.
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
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
    void listen();

    QString m_socketPath;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::optional<QString> m_lastError;
};

} // namespace scrivet
