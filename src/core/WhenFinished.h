#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThread>
#include <type_traits>

namespace scrivet {

// Runs `done` on `context`'s thread once `future` has finished, through a
// QFutureWatcher that `context` owns: nothing runs when `context` is gone
// first, and a future that has already finished is delivered later, from
// the event loop, exactly once. This is the one way a result comes back
// from a worker to an object; QFuture::then(context, …) is never used, as
// in Qt 6.4 its continuation can run twice when the future finishes while
// it is attached, and it asserts on the worker thread when the context is
// deleted first.
//
// `done` takes (a parameter of a named type, not `auto`):
// - the finished QFuture<T>: it runs however the future ended (a result, a
//   failure, a cancel) and reads the future itself;
// - the result, `const T &`: it runs only when the future ended with a
//   result and was neither cancelled nor failed;
// - nothing: it runs only when the future was neither cancelled nor failed.
// The last two run when a continuation of QFuture::then would.
template <typename T, typename Done>
void whenFinished(QObject *context, QFuture<T> future, Done done)
{
    Q_ASSERT(context && context->thread() == QThread::currentThread());
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, context,
        [watcher, done = std::move(done)]() mutable {
            watcher->deleteLater();
            const QFuture<T> finished = watcher->future();
            if constexpr (std::is_invocable_v<Done &, QFuture<T>>) {
                done(finished);
            } else if constexpr (std::is_void_v<T>) {
                static_assert(std::is_invocable_v<Done &>, "done takes the finished future or nothing");
                if (!finished.isCanceled())
                    done();
            } else if constexpr (std::is_invocable_v<Done &, const T &>) {
                if (!finished.isCanceled() && finished.resultCount() > 0)
                    done(finished.result());
            } else {
                static_assert(std::is_invocable_v<Done &>, "done takes the finished future, its result or nothing");
                if (!finished.isCanceled())
                    done();
            }
        },
        Qt::SingleShotConnection);
    watcher->setFuture(std::move(future));
}

} // namespace scrivet
