#pragma once

#include "concept/core/ConceptViewModel.h"
#include "llm/LLMError.h"
#include "workspace/PieceModelWork.h"
#include "workspace/WorkspaceStore.h"

#include <QFuture>
#include <QFutureWatcher>
#include <exception>
#include <functional>

namespace scrivet {

class MentorContextStore;

// One mentor-turn task: the regular turn (with its quality layer), a
// take-stock or deepen turn, or the mode prelude before a regular turn.
// Destroying it cancels whatever call it is waiting on.
struct ConceptViewModel::StreamRun {
    quint64 id = 0;
    PieceScope scope;
    TurnKind kind = TurnKind::regular;
    std::optional<QString> deepenPrompt;
    std::unique_ptr<PartialStream<DiscoveryPartial>> stream;
    QFuture<QualitySignal> quality;
    QFuture<Mode> prelude;
    std::optional<QualitySignal> signal;

    // What the reply has declared so far.
    std::optional<QString> followUp;
    InterviewSufficiency sufficiency = InterviewSufficiency::insufficient;
    std::optional<BeatID> currentBeat;
    std::optional<QString> proposedObjective;
    QStringList elevatedFragments;
    qint64 chunkCount = 0;

    ~StreamRun()
    {
        quality.cancel();
        prelude.cancel();
        retire(std::move(stream));
    }

    // Stops a stream and lets it go once the event loop runs again, since it
    // may be inside one of its own signals.
    template <typename Partial>
    static void retire(std::unique_ptr<PartialStream<Partial>> stream)
    {
        if (!stream)
            return;
        stream->cancel();
        stream.release()->deleteLater();
    }
};

// The opener task: one stream of the door's reply, followed as the piece's
// work (`task`), and the response it ended with.
struct ConceptViewModel::OpenerRun {
    quint64 id = 0;
    PieceScope scope;
    std::optional<OpenerResponse> response;
    QFuture<void> task;
};

namespace detail {

// Calls `done` with the finished future on `context`'s thread; nothing when
// `context` is gone first.
template <typename T>
void whenFinished(QFuture<T> future, QObject *context, std::function<void(QFuture<T>)> done)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        done(watcher->future());
        watcher->deleteLater();
    });
    watcher->setFuture(future);
}

// Calls `done` with the finished future for the piece, whatever screen is
// shown: on the workspace's piece work (so a return or a quit sees it
// running until it has landed), or on the model context when the workspace
// has gone.
template <typename T>
void whenPieceWorkFinished(WorkspaceStore *workspace, const QUuid &projectID, const QString &kind, QFuture<T> future,
                           QObject *context, std::function<void(QFuture<T>)> done)
{
    if (workspace)
        workspace->pieceWork().follow<T>(projectID, kind, future, std::move(done));
    else
        whenFinished<T>(future, context, std::move(done));
}

// The value of a finished future; throws its failure, or `cancelled` when it
// ended without a value.
template <typename T>
T resultOf(QFuture<T> future)
{
    future.waitForFinished();
    if (future.resultCount() == 0)
        throw LLMError::cancelled();
    return future.result();
}

// The sentence a screen shows for a failure: the short one for a model
// call's error, else the error's own description.
QString failureSentence(std::exception_ptr error);
// The same for the log.
QString failureDetail(std::exception_ptr error);

// Whether note `a` is listed before note `b`: pinned first, then the higher
// surprise score (none counts as -1), then the newer.
bool workingNoteOrder(const WorkingNote *a, const WorkingNote *b);
// The project's notes in display order (a stable sort).
QList<WorkingNote *> orderedNotes(Project &project);

// The project's facts and the conversation as every interview request
// carries them.
ProjectContext makeProjectContext(Project &project, const QList<InterviewTurn *> &turns,
                                  MentorContextStore *mentorStore);

// The interview turns of a prompt (every turn without one), by orderIndex
// (stable); blank mentor turns are left out and logged with `site`.
QList<InterviewTurn *> interviewOfPrompt(Project &project, const std::optional<QUuid> &promptID);

// Every turn of the project, of every prompt, by orderIndex (stable).
QList<InterviewTurn *> allTurnsInOrder(Project &project);

} // namespace detail

} // namespace scrivet
