#pragma once

#include "llm/LLMError.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <memory>
#include <type_traits>

namespace scrivet {

// The result of `source` passed through `transform` on `context`'s thread.
// Unlike a continuation made with QFuture::then, cancelling the returned
// future cancels `source`, so a model call can be stopped through it. A
// failure of `source` or an exception of `transform` fails the result; a
// source that ends without a value and without an error gives `cancelled`.
template <typename T, typename Transform>
auto mappedFuture(QFuture<T> source, QObject *context, Transform transform)
    -> QFuture<std::invoke_result_t<Transform, const T &>>
{
    using Result = std::invoke_result_t<Transform, const T &>;
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    QFuture<Result> result = promise->future();
    auto *sourceWatcher = new QFutureWatcher<T>(context);
    QObject::connect(sourceWatcher, &QFutureWatcherBase::finished, context,
                     [promise, sourceWatcher, transform = std::move(transform)] {
                         QFuture<T> finished = sourceWatcher->future();
                         try {
                             finished.waitForFinished();
                             if (finished.resultCount() == 0)
                                 throw LLMError::cancelled();
                             promise->addResult(transform(finished.result()));
                         } catch (...) {
                             promise->setException(std::current_exception());
                         }
                         promise->finish();
                         sourceWatcher->deleteLater();
                     });
    auto *resultWatcher = new QFutureWatcher<Result>(sourceWatcher);
    QObject::connect(resultWatcher, &QFutureWatcherBase::canceled, sourceWatcher,
                     [source]() mutable { source.cancel(); });
    sourceWatcher->setFuture(source);
    resultWatcher->setFuture(result);
    return result;
}

} // namespace scrivet
