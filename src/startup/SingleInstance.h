#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

namespace scrivet {

// One running instance per user: a lock file in the application folder and
// a local socket beside it. The first start holds both; a later start asks
// the first, through the socket, to bring its window forward, and exits
// before it touches the store (so its backups never copy an open store).
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // `folder` is the application folder; it must exist.
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance, or when no lock file
    // can be made at all (logged; the process goes on unguarded). False only
    // when another holds the lock: that one has been asked to come forward.
    bool claim();

signals:
    // A later start asked this instance to come forward.
    void activationRequested();

private:
    QString m_socketPath;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace scrivet
