// A reading belongs to its piece, not to the Critique screen: a screen that
// goes while its reading streams hands the stream to the workspace's piece
// work, which follows it to its end and stores the reading against the piece
// and prompt it started from. A screen that comes back shows the reading as
// running until it lands, then shows what the store holds (or the failure it
// ended with).

#include "critique/core/CritiqueViewModel.h"

#include "critique/engine/CritiquePersistError.h"
#include "critique/engine/CritiquePersistence.h"
#include "llm/LLMError.h"
#include "llm/PartialStream.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Project.h"
#include "store/Context.h"
#include "workspace/PieceModelWork.h"
#include "workspace/WorkspaceStore.h"

#include <QFutureWatcher>
#include <QPromise>

namespace scrivet {

namespace {

const QString readingWork = QStringLiteral("critique.reading");
const QString cutOffSentence = QStringLiteral("The reading was cut off before it finished \u2014 run it again.");

struct HandedOverReading {
    std::unique_ptr<PartialStream<CritiquePartial>> stream;
    QPromise<void> promise;
    std::optional<CritiqueAggregate> final;
    CritiquePersistence::Reading reading;
    QUuid projectID;
    std::optional<CritiqueResultStore> store;
    bool done = false;
};

void takeFinal(HandedOverReading &run)
{
    for (const CritiquePartial &partial : run.stream->takePartials()) {
        if (const auto *completed = partial.as<CritiquePartial::Completed>())
            run.final = completed->aggregate;
    }
}

// Stores the finished reading in its piece, fetched again by id; returns the
// sentence of the failure it ended with instead.
std::optional<QString> land(HandedOverReading &run, WorkspaceStore &workspace)
{
    if (const std::optional<LLMError> &error = run.stream->error())
        return userMessageForLLMError(*error);
    if (!run.final || !run.final->findingsClosed)
        return cutOffSentence;
    store::Context &context = workspace.modelContext();
    Project *project = context.object<Project>(run.projectID);
    if (!project)
        return std::nullopt;
    run.reading.aggregate = *run.final;
    run.reading.createdAt = workspace.clock().now();
    try {
        CritiquePersistence::persist(run.reading, *project, context, *run.store, workspace.clock());
    } catch (const CritiquePersistError &error) {
        return QStringLiteral("Couldn't save the reading: ") + error.description();
    }
    return std::nullopt;
}

} // namespace

void CritiqueViewModel::handOverReading()
{
    if (!m_workspace || !m_runStream || !m_runProjectID || !m_phase.is(Phase::Kind::streaming))
        return;
    WorkspaceStore *workspace = m_workspace;
    PieceModelWork &work = workspace->pieceWork();
    auto run = std::make_shared<HandedOverReading>();
    run->stream = std::move(m_runStream);
    run->projectID = *m_runProjectID;
    run->store = m_store;
    run->reading.draftBody = m_runBody;
    run->reading.promptID = m_runPromptID;
    run->reading.recipient = m_runRecipient;
    run->reading.includeMechanics = m_runIncludesMechanics;
    run->reading.sectionScope = m_runSectionScope;
    run->promise.start();

    auto *holder = new QObject(&work);
    auto finish = [run, holder, workspace] {
        if (run->done)
            return;
        run->done = true;
        takeFinal(*run);
        if (const std::optional<QString> failure = land(*run, *workspace))
            workspace->pieceWork().leaveNotice(run->projectID, readingWork, *failure);
        run->promise.finish();
        holder->deleteLater();
    };
    PartialStream<CritiquePartial> *source = run->stream.get();
    QObject::connect(source, &PartialStreamBase::partialsAvailable, holder, [run] {
        if (!run->done)
            takeFinal(*run);
    });
    QObject::connect(source, &PartialStreamBase::finished, holder, finish);
    // Deleting the piece for good cancels the reading: nothing is stored.
    auto *watcher = new QFutureWatcher<void>(holder);
    QObject::connect(watcher, &QFutureWatcherBase::canceled, holder, [run, holder] {
        run->done = true;
        run->stream.reset();
        run->promise.finish();
        holder->deleteLater();
    });
    watcher->setFuture(run->promise.future());
    if (source->isFinished())
        QMetaObject::invokeMethod(holder, finish, Qt::QueuedConnection);
    work.track(run->projectID, run->promise.future(), readingWork);
}

void CritiqueViewModel::followHandedOverReading()
{
    if (!m_workspace || !m_projectID)
        return;
    PieceModelWork &work = m_workspace->pieceWork();
    connect(&work, &PieceModelWork::workEnded, this, [this](const QUuid &projectID, const QString &kind) {
        if (kind == readingWork && projectID == m_projectID)
            showHandedOverReading();
    });
    showHandedOverReading();
}

void CritiqueViewModel::showHandedOverReading()
{
    PieceModelWork &work = m_workspace->pieceWork();
    if (isReading())
        return;
    if (work.isRunning(*m_projectID, readingWork)) {
        setPhase(Phase::streaming());
        return;
    }
    if (const std::optional<QString> failure = work.takeNotice(*m_projectID, readingWork)) {
        setPhase(Phase::failed(*failure));
        return;
    }
    if (!m_phase.is(Phase::Kind::streaming))
        return;
    CritiqueResult *latest = latestReading();
    setPhase(latest ? Phase::completed(latest->id()) : Phase::idle());
}

} // namespace scrivet
