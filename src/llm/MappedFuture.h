#pragma once

#include "llm/LLMError.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <memory>
#include <type_traits>

namespace scrivet {

namespace detail {

template <typename T, typename Transform>
struct MappedResult {
    using type = std::invoke_result_t<Transform, const T &>;
};

template <typename Transform>
struct MappedResult<void, Transform> {
    using type = std::invoke_result_t<Transform>;
};

// Runs `transform` on the finished `source` and settles `promise` with what
// it gives or throws.
template <typename T, typename Result, typename Transform>
void settleMapped(QFuture<T> source, QPromise<Result> &promise, const Transform &transform)
{
    try {
        source.waitForFinished();
        if constexpr (std::is_void_v<T>) {
            if (source.isCanceled())
                throw LLMError::cancelled();
        } else if (source.resultCount() == 0) {
            throw LLMError::cancelled();
        }
        if constexpr (std::is_void_v<T> && std::is_void_v<Result>)
            transform();
        else if constexpr (std::is_void_v<T>)
            promise.addResult(transform());
        else if constexpr (std::is_void_v<Result>)
            transform(source.result());
        else
            promise.addResult(transform(source.result()));
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
}

} // namespace detail

// The one way to map a model call's future. `transform` runs on `context`'s
// thread once `source` has finished, with the source's value (or with
// nothing when `source` is a QFuture<void>); what it returns is the result's
// value, and it may return void. A failure of `source` passes through
// unchanged, and whatever `transform` throws becomes the result's failure. A
// source that ends without a value and without an error (it was cancelled)
// fails the result with `LLMError::cancelled()`. Cancelling the returned
// future cancels `source`, so a model call can be stopped through it, which a
// QFuture::then continuation would not do. When `context` is destroyed
// before `source` finishes, `source` is cancelled, `transform` never runs and
// the result ends cancelled, without a value and without an error.
template <typename T, typename Transform>
auto mappedFuture(QFuture<T> source, QObject *context, Transform transform)
    -> QFuture<typename detail::MappedResult<T, Transform>::type>
{
    using Result = typename detail::MappedResult<T, Transform>::type;
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    QFuture<Result> result = promise->future();
    auto *sourceWatcher = new QFutureWatcher<T>(context);
    QObject::connect(sourceWatcher, &QFutureWatcherBase::finished, context,
                     [promise, sourceWatcher, transform = std::move(transform)] {
                         detail::settleMapped(sourceWatcher->future(), *promise, transform);
                         sourceWatcher->deleteLater();
                     });
    QObject::connect(sourceWatcher, &QObject::destroyed, [promise, source]() mutable {
        if (promise->future().isFinished())
            return;
        source.cancel();
        promise->future().cancel();
        promise->finish();
    });
    auto *resultWatcher = new QFutureWatcher<Result>(sourceWatcher);
    QObject::connect(resultWatcher, &QFutureWatcherBase::canceled, sourceWatcher,
                     [source]() mutable { source.cancel(); });
    sourceWatcher->setFuture(source);
    resultWatcher->setFuture(result);
    return result;
}

} // namespace scrivet
