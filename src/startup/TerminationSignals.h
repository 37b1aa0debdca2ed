#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace scrivet {

// Turns SIGTERM and SIGINT into a signal on the main thread, so that they
// quit through the application's one ordered path. One per process.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace scrivet
