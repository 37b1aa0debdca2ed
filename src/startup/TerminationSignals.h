#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <chrono>
#include <functional>
#include <memory>

namespace scrivet {

namespace detail {
class TerminationWatchdog;
}

// Turns SIGTERM and SIGINT into a signal on the main thread, so that they
// quit through the application's one ordered path. A watchdog thread, woken
// by the same signal, makes sure the process ends even when the main thread
// is too busy to take the request (within `answerWait`), or once it took it,
// when its quit does not end (within `quitWait`): it then ends the process
// with what the last save kept. The ordered quit stops the watchdog by
// destroying this object. One per process.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    struct Watchdog {
        std::chrono::milliseconds answerWait{3000};
        // Longer than the quit's own bounded waits add up to (the
        // application's longestQuit()).
        std::chrono::milliseconds quitWait{20000};
        // Ends the process, on the watchdog's thread, given the signal's
        // number; none ends it at once with 128 + that number.
        std::function<void(int signal)> exit;
    };

    explicit TerminationSignals(QObject *parent = nullptr);
    explicit TerminationSignals(Watchdog watchdog, QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested();

private:
    std::unique_ptr<detail::TerminationWatchdog> m_watchdog;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace scrivet
