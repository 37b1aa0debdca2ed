/*
 * Diverts matching log messages into a list by swapping in its own Qt message handler for the
 * object's lifetime. The constructor and destructor install and restore handlers, and capture
 * sorts each message as it is logged. They and the readers share one static state guarded by a
 * mutex.
 */
#pragma once

#include <QMessageLogContext>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <mutex>

namespace scrivet::test {

// The log lines that start with one of `prefixes` ("[SingleInstance]"),
// from whichever thread writes them, while it lives; every other line goes
// on to the handler that was installed before. One at a time per process.
class LogLines {
public:
    explicit LogLines(QStringList prefixes)
    {
        const std::lock_guard lock(state().mutex);
        state().prefixes = std::move(prefixes);
        state().lines.clear();
        // Installed under the lock, so a thread that logs at once waits in capture until previous
        // is set.
        state().previous = qInstallMessageHandler(capture);
    }
    ~LogLines()
    {
        // The previous pointer stays set, so a thread that gets the lock in capture after the
        // clearing matches no prefix and passes its line on.
        qInstallMessageHandler(state().previous);
        const std::lock_guard lock(state().mutex);
        state().lines.clear();
        state().prefixes.clear();
    }
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;

    QStringList lines() const
    {
        const std::lock_guard lock(state().mutex);
        return state().lines;
    }
    bool contains(const QString &part) const
    {
        const QStringList taken = lines();
        return std::ranges::any_of(taken, [&part](const QString &line) { return line.contains(part); });
    }

private:
    struct State {
        std::mutex mutex;
        QStringList prefixes;
        QStringList lines;
        QtMessageHandler previous = nullptr;
    };
    // Static because a Qt message handler is a plain function pointer that carries no object.
    static State &state()
    {
        static State shared;
        return shared;
    }
    static void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QtMessageHandler previous = nullptr;
        {
            const std::lock_guard lock(state().mutex);
            const QStringList &prefixes = state().prefixes;
            if (std::ranges::any_of(prefixes,
                                    [&message](const QString &prefix) { return message.startsWith(prefix); })) {
                state().lines.append(message);
                return;
            }
            // Copied out so that the handler runs without the mutex held.
            previous = state().previous;
        }
        if (previous)
            previous(type, context, message);
    }
};

} // namespace scrivet::test
