#pragma once

#include "llm/LLMError.h"
#include "llm/PartialStream.h"
#include "workspace/PieceModelWork.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <memory>
#include <optional>

namespace scrivet {

// Follows a stream for `owner`: `take` receives each batch of partials as it
// comes, `end` runs once with the stream's error (none after a normal end, and
// none when the returned run was cancelled first, so a cancelled stream ends
// as if it had finished). The stream is dropped after the end, and the run
// finishes once `end` has run. Nothing runs once `owner` is gone. Main thread
// only.
template <typename Partial, typename Take, typename End>
QFuture<void> followStream(QObject &owner, std::unique_ptr<PartialStream<Partial>> stream, Take take, End end)
{
    struct State {
        std::unique_ptr<PartialStream<Partial>> stream;
        QPromise<void> promise;
        bool done = false;
    };
    auto *holder = new QObject(&owner);
    auto state = std::make_shared<State>();
    state->stream = std::move(stream);
    state->promise.start();
    QFuture<void> run = state->promise.future();
    auto finish = [state, holder, take, end](std::optional<LLMError> error) mutable {
        if (state->done)
            return;
        state->done = true;
        if (state->stream)
            take(state->stream->takePartials());
        end(std::move(error));
        state->promise.finish();
        holder->deleteLater();
    };
    if (!state->stream) {
        // A service that could not start the call: it ends at once.
        QMetaObject::invokeMethod(
            holder, [finish]() mutable { finish(LLMError::streamProtocol(QStringLiteral("no stream"))); },
            Qt::QueuedConnection);
        return run;
    }
    auto *watcher = new QFutureWatcher<void>(holder);
    QObject::connect(watcher, &QFutureWatcherBase::canceled, holder, [finish]() mutable { finish(std::nullopt); });
    watcher->setFuture(run);
    PartialStream<Partial> *source = state->stream.get();
    QObject::connect(source, &PartialStreamBase::partialsAvailable, holder, [state, take]() mutable {
        if (!state->done)
            take(state->stream->takePartials());
    });
    QObject::connect(source, &PartialStreamBase::finished, holder,
                     [state, finish]() mutable { finish(state->stream->error()); });
    if (source->isFinished())
        QMetaObject::invokeMethod(
            holder, [state, finish]() mutable { finish(state->stream->error()); }, Qt::QueuedConnection);
    return run;
}

// Follows a stream of a piece's work: the workspace's piece work owns it
// under `kind`, so it runs to its end whatever screen is shown, and `end`
// re-fetches its records by id. Deleting the piece for good cancels it.
template <typename Partial, typename Take, typename End>
QFuture<void> followPieceStream(PieceModelWork &work, const QUuid &projectID, const QString &kind,
                                std::unique_ptr<PartialStream<Partial>> stream, Take take, End end)
{
    const QFuture<void> run = followStream(work, std::move(stream), std::move(take), std::move(end));
    work.track(projectID, run, kind);
    return run;
}

} // namespace scrivet
