#include "startup/TerminationSignals.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace scrivet {

namespace {

// The pair the handler writes into and the notifier reads from.
int signalSockets[2] = {-1, -1};
// The pipe the handler wakes the watchdog through.
int watchdogPipe[2] = {-1, -1};

// Only async-signal-safe calls: one byte, the signal's number, to each.
void handleSignal(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] ssize_t written = ::write(signalSockets[0], &byte, 1);
    written = ::write(watchdogPipe[1], &byte, 1);
}

void closeBoth(int (&pair)[2])
{
    for (int &end : pair) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

} // namespace

namespace detail {

// Sleeps on the pipe until a signal arrives, then gives the main thread its
// bounded time to take the request and to end its quit; past either bound
// it ends the process. It touches no Qt object and no store: the main thread
// may be in the middle of using them.
class TerminationWatchdog {
public:
    explicit TerminationWatchdog(TerminationSignals::Watchdog settings) : m_settings(std::move(settings))
    {
        if (!m_settings.exit)
            m_settings.exit = [](int signal) { ::_exit(128 + signal); };
        m_thread = std::thread([this] { run(); });
    }

    ~TerminationWatchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        const char stop = 0;
        [[maybe_unused]] const ssize_t written = ::write(watchdogPipe[1], &stop, 1);
        m_thread.join();
    }

    // The main thread took the request: its quit is under way.
    void answer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_answered = true;
        }
        m_changed.notify_all();
    }

private:
    void run()
    {
        char signal = 0;
        for (;;) {
            const ssize_t got = ::read(watchdogPipe[0], &signal, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0 || signal == 0)
                return;
            break;
        }
        std::unique_lock lock(m_mutex);
        const bool answered =
            m_changed.wait_for(lock, m_settings.answerWait, [this] { return m_answered || m_stopping; });
        if (m_stopping)
            return;
        if (answered && m_changed.wait_for(lock, m_settings.quitWait, [this] { return m_stopping; }))
            return;
        lock.unlock();
        static const char line[] = "[TerminationSignals] the main thread did not end the application in time; "
                                   "ending it with what the last save kept\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
        m_settings.exit(signal);
    }

    TerminationSignals::Watchdog m_settings;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_answered = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace detail

TerminationSignals::TerminationSignals(QObject *parent) : TerminationSignals(Watchdog{}, parent)
{
}

TerminationSignals::TerminationSignals(Watchdog watchdog, QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0 ||
        ::pipe2(watchdogPipe, O_CLOEXEC) != 0) {
        qWarning("[TerminationSignals] cannot make the signal socket pair or the watchdog's pipe");
        closeBoth(signalSockets);
        closeBoth(watchdogPipe);
        return;
    }
    // A handler never blocks, whatever the number of signals.
    ::fcntl(signalSockets[0], F_SETFL, ::fcntl(signalSockets[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(watchdogPipe[1], F_SETFL, ::fcntl(watchdogPipe[1], F_GETFL) | O_NONBLOCK);
    m_watchdog = std::make_unique<detail::TerminationWatchdog>(std::move(watchdog));
    m_notifier = std::make_unique<QSocketNotifier>(signalSockets[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalSockets[1], &byte, 1);
        m_watchdog->answer();
        emit terminationRequested();
    });
    struct sigaction action = {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    m_notifier.reset();
    m_watchdog.reset();
    closeBoth(signalSockets);
    closeBoth(watchdogPipe);
}

} // namespace scrivet
