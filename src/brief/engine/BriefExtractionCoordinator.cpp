#include "brief/engine/BriefExtractionCoordinator.h"

#include "brief/engine/BriefExtractionService.h"
#include "llm/LLMError.h"
#include "model/brief/BriefDocument.h"
#include "model/project/Project.h"

#include <QFutureWatcher>

namespace scrivet {

namespace {

QString failureSentence(QFuture<BriefChecklist> future)
{
    try {
        future.waitForFinished();
        if (future.resultCount() == 0)
            return QStringLiteral("The extraction didn't finish.");
    } catch (const BriefExtractionService::ExtractionError &error) {
        return error.description();
    } catch (const LLMError &error) {
        return error.description();
    } catch (...) {
        return QStringLiteral("The extraction didn't finish.");
    }
    return {};
}

} // namespace

BriefExtractionCoordinator::BriefExtractionCoordinator(BriefExtracting &extractor, QObject *parent)
    : QObject(parent)
    , m_extractor(extractor)
{
}

BriefExtractionCoordinator::~BriefExtractionCoordinator()
{
    for (Run &run : m_runs) {
        if (run.future)
            run.future->cancel();
    }
}

std::optional<BriefExtractionCoordinator::Status> BriefExtractionCoordinator::status(const QUuid &documentID) const
{
    const auto found = m_statuses.constFind(documentID);
    if (found == m_statuses.cend())
        return std::nullopt;
    return *found;
}

void BriefExtractionCoordinator::extract(BriefDocument &document)
{
    const QUuid id = document.id();
    stop(id);
    setStatus(id, Status::running());
    store::Context *context = document.context();
    if (context)
        connect(context, &store::Context::objectsChanged, this, &BriefExtractionCoordinator::documentsChanged,
                Qt::UniqueConnection);
    const QUuid projectID = document.project() ? document.project()->id() : QUuid();
    m_runs.insert(
        id, Run{m_nextSerial++, context, projectID, document.role(), document.title(), document.selectedText(), {}});
    m_waiting.push_back(id);
    emit tasksChanged();
    startWaitingRuns();
}

void BriefExtractionCoordinator::cancel(const QUuid &documentID)
{
    stop(documentID);
    setStatus(documentID, std::nullopt);
    startWaitingRuns();
}

QString BriefExtractionCoordinator::notStoredSentence()
{
    return QStringLiteral("The new checklist wasn't stored: the earlier one no longer reads and a copy of it couldn't "
                          "be kept.");
}

bool BriefExtractionCoordinator::apply(const BriefChecklist &checklist, BriefDocument &document)
{
    const BriefChecklist filtered = BriefExtractionService::filter(checklist, document.role());
    // Keeps the headings the writer matched to budgets, and a copy of a
    // stored checklist that no longer decodes.
    if (!document.replaceExtractedChecklist(filtered))
        return false;
    Project *project = document.project();
    if (project && !project->wordLimit() && filtered.wordLimit)
        project->wordLimit.set(filtered.wordLimit);
    // A failed save is logged by the context and its changes stay pending
    // for the next save.
    if (store::Context *context = document.context())
        context->save();
    return true;
}

void BriefExtractionCoordinator::startEveryWaitingRun()
{
    startWaitingRuns(WaitingRuns::all);
}

void BriefExtractionCoordinator::startWaitingRuns(WaitingRuns which)
{
    while ((which == WaitingRuns::all || m_active < maxConcurrentRuns) && !m_waiting.empty()) {
        const QUuid id = m_waiting.front();
        m_waiting.pop_front();
        const auto found = m_runs.find(id);
        if (found != m_runs.end() && !found->future)
            start(id, *found);
    }
}

void BriefExtractionCoordinator::start(const QUuid &documentID, Run &run)
{
    ++m_active;
    QFuture<BriefChecklist> future = m_extractor.extractChecklist(run.role, run.title, run.text);
    run.future = future;
    const quint64 serial = run.serial;
    QPointer<BriefExtractionCoordinator> self(this);
    auto landed = [self, documentID, serial, future] {
        if (self)
            self->finish(documentID, serial, future);
    };
    if (m_follower) {
        m_follower(run.projectID, future, std::move(landed));
        return;
    }
    auto *watcher = new QFutureWatcher<BriefChecklist>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, landed] {
        watcher->deleteLater();
        landed();
    });
    watcher->setFuture(future);
}

void BriefExtractionCoordinator::finish(const QUuid &documentID, quint64 serial, QFuture<BriefChecklist> future)
{
    const auto found = m_runs.find(documentID);
    // A run that was cancelled or replaced touches nothing.
    if (found == m_runs.end() || found->serial != serial)
        return;
    const QPointer<store::Context> context = found->context;
    m_runs.erase(found);
    --m_active;
    emit tasksChanged();

    // The document is fetched again by id: it may have been deleted while
    // the model was answering.
    BriefDocument *document = context ? context->object<BriefDocument>(documentID) : nullptr;
    const QString sentence = failureSentence(future);
    if (!document)
        setStatus(documentID, std::nullopt);
    else if (!sentence.isEmpty())
        setStatus(documentID, Status::failed(sentence));
    else if (!apply(future.result(), *document))
        setStatus(documentID, Status::failed(notStoredSentence()));
    else
        setStatus(documentID, std::nullopt);
    startWaitingRuns();
}

bool BriefExtractionCoordinator::stop(const QUuid &documentID)
{
    const auto found = m_runs.find(documentID);
    if (found == m_runs.end())
        return false;
    if (found->future) {
        found->future->cancel();
        --m_active;
    } else {
        std::erase(m_waiting, documentID);
    }
    m_runs.erase(found);
    emit tasksChanged();
    return true;
}

void BriefExtractionCoordinator::setStatus(const QUuid &documentID, std::optional<Status> status)
{
    const std::optional<Status> current = this->status(documentID);
    if (current == status)
        return;
    if (status)
        m_statuses.insert(documentID, *status);
    else
        m_statuses.remove(documentID);
    emit statusesChanged();
}

void BriefExtractionCoordinator::documentsChanged(const store::ChangeSet &changes)
{
    // Deleting a document, or the piece that owns it, stops its extraction.
    bool stopped = false;
    for (const store::Change &change : changes.changes()) {
        if (change.kind != store::ChangeKind::deleted || change.entity != &BriefDocument::staticEntity())
            continue;
        if (stop(change.id))
            stopped = true;
        setStatus(change.id, std::nullopt);
    }
    if (stopped)
        startWaitingRuns();
}

} // namespace scrivet
