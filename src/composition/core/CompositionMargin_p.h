#pragma once

#include "composition/core/CompositionTask.h"
#include "llm/PartialStream.h"
#include "workspace/PieceModelWork.h"
#include "workspace/PieceScope.h"

#include <QFutureWatcher>
#include <QLatin1StringView>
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

// The room's work as the workspace's piece work names it: a room that
// comes back asks by these names whether the work still runs.
inline constexpr QLatin1StringView inlineCritiqueWork{"composition.inline-critique"};
inline constexpr QLatin1StringView reviewWork{"composition.review"};
inline constexpr QLatin1StringView ambientRemarkWork{"composition.ambient-remark"};
inline constexpr QLatin1StringView passageFeedbackWork{"composition.passage-feedback"};
inline constexpr QLatin1StringView handoffWork{"composition.handoff"};
// The name of the room's work of `kind` for one prompt of the piece.
QString pieceWorkKind(QLatin1StringView kind, const std::optional<QUuid> &promptID);

// Follows a stream for `owner`: `take` receives each batch of partials as it
// comes, `end` runs once with the stream's error (none after a normal end, and
// none when the returned run was cancelled first, so a cancelled stream ends
// as if it had finished). The stream is dropped after the end, and the run
// finishes once `end` has run. Nothing runs once `owner` is gone.
template <typename Partial, typename Take, typename End>
QFuture<void> followStreamRun(QObject &owner, std::unique_ptr<PartialStream<Partial>> stream, Take take, End end)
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

// The same, as a task of `owner`'s (a screen's work that ends with it).
template <typename Partial, typename Take, typename End>
CompositionTask followStream(QObject &owner, std::unique_ptr<PartialStream<Partial>> stream, Take take, End end)
{
    return CompositionTask::of(followStreamRun(owner, std::move(stream), std::move(take), std::move(end)));
}

// The same for work of the piece: it is followed by the workspace's piece
// work under `kind` (pieceWorkKind), so it runs to its end whatever screen is shown; `end`
// re-fetches its records by id. Deleting the piece for good cancels it.
template <typename Partial, typename Take, typename End>
CompositionTask followPieceStream(PieceModelWork &work, const QUuid &projectID, const QString &kind,
                                  std::unique_ptr<PartialStream<Partial>> stream, Take take, End end)
{
    const QFuture<void> run = followStreamRun(work, std::move(stream), std::move(take), std::move(end));
    work.track(projectID, run, kind);
    return CompositionTask::of(run);
}

} // namespace detail

} // namespace scrivet
