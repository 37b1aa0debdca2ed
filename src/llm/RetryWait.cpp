#include "llm/RetryWait.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QTimer>
#include <cmath>

namespace scrivet {

namespace {

// One pending wait: finishes its promise when the timer fires, and goes away
// at once when its future is cancelled.
class TimerWait final : public QObject {
public:
    explicit TimerWait(double seconds)
    {
        m_promise.start();
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &TimerWait::end);
        connect(&m_watcher, &QFutureWatcherBase::canceled, this, &TimerWait::end);
        m_watcher.setFuture(m_promise.future());
        m_timer.start(static_cast<int>(std::lround(std::max(0.0, seconds) * 1000.0)));
    }

    QFuture<void> future() { return m_promise.future(); }

private:
    void end()
    {
        m_timer.stop();
        m_watcher.disconnect(this);
        m_promise.finish();
        deleteLater();
    }

    QPromise<void> m_promise;
    QTimer m_timer;
    QFutureWatcher<void> m_watcher;
};

} // namespace

RetryWait timerRetryWait()
{
    return [](double seconds) { return (new TimerWait(seconds))->future(); };
}

} // namespace scrivet
