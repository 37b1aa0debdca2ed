#pragma once

#include "composition/core/CompositionTask.h"
#include "llm/PartialStream.h"
#include "workspace/PieceScope.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QStringList>
#include <memory>
#include <optional>

namespace scrivet {

class CompositionViewModel;
class Project;
namespace store {
class Context;
}

namespace detail {

// The workspace's active project; none without a workspace.
Project *activeProjectOf(const CompositionViewModel &model);
// The open piece and prompt; none without an active project.
std::optional<PieceScope> openScope(const CompositionViewModel &model);
// Whether the room shows `scope` now.
bool isShowing(const CompositionViewModel &model, const PieceScope &scope);
// Saves; a failure is logged under `what` and the changes stay pending.
void saveOrLog(store::Context &context, const char *what);
// The sentences of a text, as the authorship ledger records them.
QStringList ledgerSentences(const QString &text);
// The buffer's paragraph texts, in order.
QStringList bufferParagraphTexts(const CompositionViewModel &model);

// Follows a stream for `owner`: `take` receives each batch of partials as it
// comes, `end` runs once with the stream's error (none after a normal end, and
// none when the returned task was cancelled first, so a cancelled stream ends
// as if it had finished). The stream is dropped after the end. Nothing runs
// once `owner` is gone.
template <typename Partial, typename Take, typename End>
CompositionTask followStream(QObject &owner, std::unique_ptr<PartialStream<Partial>> stream, Take take, End end)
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
    const CompositionTask task = CompositionTask::of(state->promise.future());
    auto finish = [state, holder, take, end](std::optional<LLMError> error) mutable {
        if (state->done)
            return;
        state->done = true;
        if (state->stream)
            take(state->stream->takePartials());
        end(std::move(error));
        holder->deleteLater();
    };
    if (!state->stream) {
        // A service that could not start the call: it ends at once.
        QMetaObject::invokeMethod(
            holder, [finish]() mutable { finish(LLMError::streamProtocol(QStringLiteral("no stream"))); },
            Qt::QueuedConnection);
        return task;
    }
    auto *watcher = new QFutureWatcher<void>(holder);
    QObject::connect(watcher, &QFutureWatcherBase::canceled, holder, [finish]() mutable { finish(std::nullopt); });
    watcher->setFuture(state->promise.future());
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
    return task;
}

} // namespace detail

} // namespace scrivet
