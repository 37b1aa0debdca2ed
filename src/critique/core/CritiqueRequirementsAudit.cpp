#include "critique/core/CritiqueRequirementsAudit.h"

#include "brief/engine/AcademicPaper.h"
#include "brief/engine/RequirementsAuditPartial.h"
#include "core/Clock.h"
#include "critique/engine/CritiqueBriefContext.h"
#include "llm/PartialStream.h"
#include "model/brief/BriefDocument.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "workspace/WorkspaceStore.h"

#include <algorithm>

namespace scrivet {

CritiqueRequirementsAudit::CritiqueRequirementsAudit(store::Context &context, WorkspaceStore *workspace,
                                                     Streamer streamer, const Clock &clock, std::function<bool()> save,
                                                     QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_workspace(workspace)
    , m_streamer(std::move(streamer))
    , m_clock(clock)
    , m_save(std::move(save))
{
}

CritiqueRequirementsAudit::~CritiqueRequirementsAudit()
{
    m_stream.reset();
    releaseHold();
}

void CritiqueRequirementsAudit::setAudit(const std::optional<RequirementsAudit> &audit)
{
    if (m_audit == audit)
        return;
    m_audit = audit;
    emit changed();
}

void CritiqueRequirementsAudit::setInProgress(bool value)
{
    if (m_inProgress == value)
        return;
    m_inProgress = value;
    emit changed();
}

void CritiqueRequirementsAudit::setFailureMessage(const std::optional<QString> &message)
{
    if (m_failureMessage == message)
        return;
    m_failureMessage = message;
    emit changed();
}

void CritiqueRequirementsAudit::takeHold()
{
    if (!m_workspace)
        return;
    BackgroundLLMGate &gate = m_workspace->backgroundLLM();
    const std::optional<BackgroundLLMGate::Hold> previous = m_hold;
    m_hold = gate.hold(QStringLiteral("requirements audit"));
    gate.release(previous);
}

void CritiqueRequirementsAudit::releaseHold()
{
    if (m_workspace)
        m_workspace->backgroundLLM().release(m_hold);
    m_hold.reset();
}

void CritiqueRequirementsAudit::dropStream()
{
    if (!m_stream)
        return;
    disconnect(m_stream.get(), nullptr, this, nullptr);
    m_stream->cancel();
    // Possibly inside one of the stream's own signals.
    m_stream.release()->deleteLater();
}

void CritiqueRequirementsAudit::start(Project &project, const QString &draftBody)
{
    const std::optional<BriefChecklist> checklist = BriefDocument::mergedChecklist(project);
    if (!scrivet::isAcademicPaper(project) || !checklist || !RequirementsAuditService::canAudit(*checklist)) {
        cancel();
        setAudit(std::nullopt);
        setFailureMessage(std::nullopt);
        return;
    }
    const QString hash = RequirementsAudit::hashBody(draftBody);
    if (m_inProgress && m_audit && m_audit->draftBodyHash == hash)
        return;
    cancel();
    setFailureMessage(std::nullopt);
    m_awaitingReadingID.reset();
    if (m_audit && isReusable(*m_audit, *checklist, hash))
        return;

    QList<CritiqueResult *> stored;
    for (Draft *draft : project.liveDrafts())
        stored.append(draft->critiques());
    std::stable_sort(stored.begin(), stored.end(),
                     [](const CritiqueResult *a, const CritiqueResult *b) { return a->createdAt() > b->createdAt(); });
    for (const CritiqueResult *reading : std::as_const(stored)) {
        if (!reading->requirementsAuditJSON())
            continue;
        const std::optional<RequirementsAudit> audit =
            RequirementsAudit::decoded(reading->requirementsAuditJSON()->toUtf8());
        if (audit && isReusable(*audit, *checklist, hash)) {
            setAudit(audit);
            return;
        }
    }

    QList<CritiqueBriefContext::Source> sources;
    for (const BriefDocument *document : project.briefDocuments())
        sources.append(CritiqueBriefContext::Source::fromDocument(*document));
    RequirementsAuditService::Request request{draftBody, *checklist, CritiqueBriefContext::render(sources, checklist)};
    setAudit(RequirementsAuditService::preparedAudit(request, m_clock.now()));
    setInProgress(true);
    takeHold();

    m_projectID = project.id();
    const quint64 auditNumber = ++m_auditNumber;
    m_stream = m_streamer(request);
    if (!m_stream) {
        fail(LLMError::network(QStringLiteral("The audit could not start.")));
        return;
    }
    connect(m_stream.get(), &PartialStreamBase::partialsAvailable, this, [this, auditNumber] { pull(auditNumber); });
    connect(m_stream.get(), &PartialStreamBase::finished, this, [this, auditNumber] { pull(auditNumber); });
}

void CritiqueRequirementsAudit::cancel()
{
    const bool wasAuditing = isAuditing();
    ++m_auditNumber;
    dropStream();
    releaseHold();
    if (m_inProgress) {
        setInProgress(false);
        if (m_audit && !m_audit->isComplete)
            setAudit(std::nullopt);
    }
    if (wasAuditing)
        emit stoppedAuditing();
}

void CritiqueRequirementsAudit::pull(quint64 auditNumber)
{
    if (auditNumber != m_auditNumber || !m_stream)
        return;
    const QUuid projectID = m_projectID.value_or(QUuid());
    for (const RequirementsAuditPartial &partial : m_stream->takePartials()) {
        if (m_audit) {
            RequirementsAudit audit = *m_audit;
            audit.apply(partial);
            setAudit(audit);
        }
        if (partial.asCompleted())
            finish(projectID);
        if (auditNumber != m_auditNumber || !m_stream)
            return;
    }
    if (!m_stream->isFinished())
        return;
    if (const std::optional<LLMError> &error = m_stream->error()) {
        fail(*error);
        return;
    }
    if (m_inProgress)
        finish(projectID);
    dropStream();
    emit stoppedAuditing();
}

void CritiqueRequirementsAudit::fail(const LLMError &error)
{
    const bool wasAuditing = isAuditing();
    ++m_auditNumber;
    dropStream();
    setInProgress(false);
    releaseHold();
    m_awaitingReadingID.reset();
    setAudit(std::nullopt);
    setFailureMessage(failureText(error));
    if (wasAuditing)
        emit stoppedAuditing();
}

void CritiqueRequirementsAudit::finish(const QUuid &projectID)
{
    setInProgress(false);
    releaseHold();
    if (!m_audit || !m_awaitingReadingID)
        return;
    const QUuid awaited = *m_awaitingReadingID;
    m_awaitingReadingID.reset();
    Project *project = m_context.object<Project>(projectID);
    if (!project)
        return;
    for (Draft *draft : project->liveDrafts()) {
        for (CritiqueResult *reading : draft->critiques()) {
            if (reading->id() != awaited)
                continue;
            Draft *own = reading->draft();
            if (!own || RequirementsAudit::hashBody(own->body()) != m_audit->draftBodyHash)
                return;
            reading->setRequirementsAudit(m_audit->toJson());
            m_save();
            emit readingAuditStored();
            return;
        }
    }
}

void CritiqueRequirementsAudit::attach(CritiqueResult &reading, const QString &readBody)
{
    if (!m_audit || RequirementsAudit::hashBody(readBody) != m_audit->draftBodyHash)
        return;
    if (m_inProgress) {
        m_awaitingReadingID = reading.id();
        return;
    }
    reading.setRequirementsAudit(m_audit->toJson());
    m_save();
}

std::optional<RequirementsAudit> CritiqueRequirementsAudit::displayed(const QString &shownText,
                                                                      const CritiqueResult *shown) const
{
    const QString hash = RequirementsAudit::hashBody(shownText);
    if (m_audit && m_audit->draftBodyHash == hash)
        return m_audit;
    if (!shown || !shown->requirementsAuditJSON())
        return std::nullopt;
    const QString &stored = *shown->requirementsAuditJSON();
    auto cached = m_decoded.constFind(stored);
    if (cached == m_decoded.constEnd())
        cached = m_decoded.insert(stored, RequirementsAudit::decoded(stored.toUtf8()));
    if (*cached && (*cached)->draftBodyHash == hash)
        return *cached;
    return std::nullopt;
}

bool CritiqueRequirementsAudit::isReusable(const RequirementsAudit &audit, const BriefChecklist &checklist,
                                           const QString &hash)
{
    return audit.isComplete && audit.draftBodyHash == hash &&
        audit.requirements == RequirementsAudit::selectRequirements(checklist).requirements &&
        audit.chain == checklist.traceabilityChain;
}

QString CritiqueRequirementsAudit::failureText(const LLMError &error)
{
    return QStringLiteral("The requirements audit didn't finish (") + userMessageForLLMError(error) +
        QStringLiteral("). The reading isn't affected.");
}

} // namespace scrivet
