#pragma once

#include "llm/AnthropicResponse.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <utility>

namespace scrivet {

// Reads a whole model reply on `context`'s thread once it arrives. A failure
// of the call passes through unchanged; whatever `read` throws becomes the
// result's failure. Cancelling the returned future cancels the call itself,
// which a plain continuation would not do.
template <typename T, typename Read>
QFuture<T> continueReply(QFuture<AnthropicResponse> reply, QObject *context, Read read)
{
    QFuture<T> result = reply.then(context, [read = std::move(read)](const AnthropicResponse &response) {
        return read(response);
    });
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::canceled, context, [reply]() mutable { reply.cancel(); });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(result);
    return result;
}

} // namespace scrivet
