/*
 * Runs a requirements audit of a draft's text and stores the result with the reading made of that
 * same text. start() reuses a finished audit when text, requirements and chain still match, and
 * otherwise opens a stream that follow() applies piece by piece. The state of a run lives in a
 * shared Landing, held by this object, the stream callbacks and any attacher, so a run can finish
 * after this object is gone. m_shown is the audit on screen and m_landing the one still running;
 * comparing a callback's Landing with m_landing tells whether it may still touch the screen.
 */
#include "critique/core/CritiqueRequirementsAudit.h"

#include "brief/engine/AcademicPaper.h"
#include "brief/engine/ProjectBriefLookups.h"
#include "brief/engine/RequirementsAuditPartial.h"
#include "core/Clock.h"
#include "critique/engine/CritiqueBriefContext.h"
#include "llm/PartialStream.h"
#include "model/brief/BriefDocument.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "store/Context.h"
#include "workspace/PieceStream.h"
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

// An audit as the piece work follows it: the piece, the audit as it
// stands, the reading waiting for it, its hold and its future.
struct CritiqueRequirementsAudit::Landing {
    QUuid projectID;
    std::optional<RequirementsAudit> audit;
    bool running = false;
    // Set by an attacher while the audit runs and cleared once the finished audit is handed over.
    std::optional<QUuid> awaitingReadingID;
    // A copy of the hold, so that the stream's end can release it without this object.
    std::optional<BackgroundLLMGate::Hold> hold;
    QFuture<void> run;
};

namespace {

// Keeps a finished audit with the reading that waited for it, fetched again
// by id among its piece's live drafts, when that reading was made of the
// audited text. False when nothing was written.
bool keepWithWaitingReading(const std::optional<RequirementsAudit> &audit, const QUuid &projectID,
                            const QUuid &readingID, store::Context &context)
{
    Project *project = context.object<Project>(projectID);
    if (!audit || !project)
        return false;
    for (Draft *draft : project->liveDrafts()) {
        for (CritiqueResult *reading : draft->critiques()) {
            if (reading->id() != readingID)
                continue;
            Draft *own = reading->draft();
            // The draft may have been edited while the audit ran. If its body no longer hashes to
            // the audited text, the audit is dropped rather than stored beside words it never saw.
            if (!own || RequirementsAudit::hashBody(own->body()) != audit->draftBodyHash)
                return false;
            reading->setRequirementsAudit(audit->toJson());
            return true;
        }
    }
    return false;
}

const QString auditWorkKind = QStringLiteral("critique.requirements-audit");

} // namespace

// The running audit goes on without this object: it lands in its piece.
CritiqueRequirementsAudit::~CritiqueRequirementsAudit() = default;

std::optional<QUuid> CritiqueRequirementsAudit::awaitingReadingID() const
{
    // Asks the audit shown, not the running one, so the answer is none before the first audit.
    return m_shown ? m_shown->awaitingReadingID : std::nullopt;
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
    // The new hold is taken before the previous one is released, so the gate is never left without
    // a hold in between.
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

// Tries the cheapest source first: the same audit already running, then the finished one at hand,
// then one stored with a live draft's reading, and only then a new stream.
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
    // Starting again on the same text leaves the running audit alone, along with any reading
    // waiting for it.
    if (m_inProgress && m_audit && m_audit->draftBodyHash == hash)
        return;
    cancel();
    setFailureMessage(std::nullopt);
    // cancel() drops m_landing but leaves m_shown, so the waiting reading has to be cleared here.
    if (m_shown)
        m_shown->awaitingReadingID.reset();
    // A finished audit survives cancel(), which clears only an incomplete one that was in
    // progress.
    if (m_audit && isReusable(*m_audit, *checklist, hash))
        return;

    QList<CritiqueResult *> stored;
    for (Draft *draft : project.liveDrafts())
        stored.append(draft->critiques());
    // Newest first, so the latest reusable audit wins; readings with equal times keep the order
    // they were gathered in.
    std::stable_sort(stored.begin(), stored.end(),
                     [](const CritiqueResult *a, const CritiqueResult *b) { return a->createdAt() > b->createdAt(); });
    for (const CritiqueResult *reading : std::as_const(stored)) {
        if (!reading->requirementsAuditJSON())
            continue;
        const std::optional<RequirementsAudit> audit =
            RequirementsAudit::decoded(reading->requirementsAuditJSON()->toUtf8());
        if (audit && isReusable(*audit, *checklist, hash)) {
            // This Landing never runs, so an attacher made from it writes the audit into a new
            // reading straight away instead of waiting.
            m_shown = std::make_shared<Landing>();
            m_shown->projectID = project.id();
            m_shown->audit = audit;
            setAudit(audit);
            return;
        }
    }

    QList<CritiqueBriefContext::Source> sources;
    for (const BriefDocument *document : project.briefDocuments())
        sources.append(CritiqueBriefContext::Source::fromDocument(*document));
    RequirementsAuditService::Request request{draftBody, *checklist, CritiqueBriefContext::render(sources, checklist)};
    auto landing = std::make_shared<Landing>();
    landing->projectID = project.id();
    // The prepared audit is shown before any partial arrives, and its body hash lets start() and
    // attachers recognise the text during the run.
    landing->audit = RequirementsAuditService::preparedAudit(request, m_clock.now());
    m_shown = landing;
    setAudit(landing->audit);
    setInProgress(true);
    takeHold();
    landing->hold = m_hold;

    m_projectID = project.id();
    std::unique_ptr<PartialStream<RequirementsAuditPartial>> stream = m_streamer(request);
    // m_landing is not set yet, so fail() shows the message without emitting stoppedAuditing for a
    // run that never began.
    if (!stream || !m_workspace) {
        fail(LLMError::network(QStringLiteral("The audit could not start.")));
        return;
    }
    landing->running = true;
    // Must be set before follow(), which reads the Landing from here.
    m_landing = landing;
    follow(std::move(stream));
}

// The callbacks share ownership of the Landing but hold this object, the workspace and the context
// through guarded pointers, since any of these may be gone when the stream ends.
void CritiqueRequirementsAudit::follow(std::unique_ptr<PartialStream<RequirementsAuditPartial>> stream)
{
    const std::shared_ptr<Landing> landing = m_landing;
    QPointer<CritiqueRequirementsAudit> self(this);
    QPointer<WorkspaceStore> workspace(m_workspace);
    QPointer<store::Context> context(&m_context);
    landing->run = followPieceStream(
        m_workspace->pieceWork(), landing->projectID, auditWorkKind, std::move(stream),
        [self, landing](std::vector<RequirementsAuditPartial> partials) {
            for (const RequirementsAuditPartial &partial : partials) {
                // Partials are applied even when this object is gone, because the finished audit
                // may still have to go to a waiting reading.
                if (landing->audit)
                    landing->audit->apply(partial);
            }
            // A superseded run has a different Landing, so its partials never replace the audit on
            // screen.
            if (self && self->m_landing == landing)
                self->setAudit(landing->audit);
        },
        [self, landing, workspace, context](std::optional<LLMError> error) {
            // Released before the checks below, so a cancelled or failed run gives up its hold as
            // well.
            if (workspace)
                workspace->backgroundLLM().release(landing->hold);
            landing->running = false;
            if (landing->run.isCanceled())
                return;
            const bool own = self && self->m_landing == landing;
            if (error) {
                if (own)
                    self->fail(*error);
                return;
            }
            bool stored = false;
            if (const std::optional<QUuid> waiting = landing->awaitingReadingID; waiting && context) {
                // Cleared before storing, so awaitingReadingID() is already empty when listeners
                // hear of the end.
                landing->awaitingReadingID.reset();
                stored = keepWithWaitingReading(landing->audit, landing->projectID, *waiting, *context);
                // With this object still following the run, ended() saves through m_save instead,
                // which can tell the writer of a failure.
                if (stored && !own)
                    context->save();
            }
            if (own)
                self->ended(stored);
        });
}

void CritiqueRequirementsAudit::ended(bool stored)
{
    // Reset first, so that listeners to the signals below already see isAuditing() return false.
    m_landing.reset();
    setInProgress(false);
    releaseHold();
    if (stored) {
        m_save();
        emit readingAuditStored();
    }
    emit stoppedAuditing();
}

void CritiqueRequirementsAudit::cancel()
{
    // Read before the reset, since isAuditing() only looks at m_landing.
    const bool wasAuditing = isAuditing();
    if (m_landing) {
        // Cancelling the future makes the end callback return early, so a cancelled audit is not
        // stored with a reading.
        m_landing->run.cancel();
        m_landing->running = false;
        m_landing.reset();
    }
    releaseHold();
    if (m_inProgress) {
        setInProgress(false);
        // Half an audit would look like a result, so it is taken off screen; a complete one stays.
        if (m_audit && !m_audit->isComplete)
            setAudit(std::nullopt);
    }
    if (wasAuditing)
        emit stoppedAuditing();
}

void CritiqueRequirementsAudit::fail(const LLMError &error)
{
    const bool wasAuditing = isAuditing();
    m_landing.reset();
    setInProgress(false);
    releaseHold();
    if (m_shown)
        m_shown->awaitingReadingID.reset();
    // Clears only the screen's copy. The Landing keeps its incomplete audit, which an attacher
    // then refuses.
    setAudit(std::nullopt);
    setFailureMessage(failureText(error));
    if (wasAuditing)
        emit stoppedAuditing();
}

void CritiqueRequirementsAudit::attach(CritiqueResult &reading, const QString &readBody)
{
    // Goes through a fresh attacher, so readings stored now and readings that land later pass the
    // same checks.
    attacher()(reading, readBody);
}

CritiqueRequirementsAudit::Attacher CritiqueRequirementsAudit::attacher()
{
    QPointer<CritiqueRequirementsAudit> self(this);
    QPointer<store::Context> context(&m_context);
    // The Landing is captured when the attacher is made, so a later start() does not change which
    // audit it hands over. Make it after start(), or it carries the previous audit.
    return [landing = m_shown, self, context](CritiqueResult &reading, const QString &readBody) {
        if (!landing || !landing->audit || RequirementsAudit::hashBody(readBody) != landing->audit->draftBodyHash)
            return;
        if (landing->running) {
            // One reading can wait at a time; a later one of the same text takes the place of an
            // earlier one.
            landing->awaitingReadingID = reading.id();
            return;
        }
        // A failed or cancelled audit goes with no reading.
        if (!landing->audit->isComplete)
            return;
        reading.setRequirementsAudit(landing->audit->toJson());
        // Once this object is gone its save callback is gone too, so the context is saved
        // directly.
        if (self)
            self->m_save();
        else if (context)
            context->save();
    };
}

std::optional<RequirementsAudit> CritiqueRequirementsAudit::displayed(const QString &shownText,
                                                                      const CritiqueResult *shown) const
{
    const QString hash = RequirementsAudit::hashBody(shownText);
    // Every candidate has to match the hash of the shown text, so an audit of an older wording is
    // passed over for the next source.
    if (m_audit && m_audit->draftBodyHash == hash)
        return m_audit;
    if (!shown)
        return std::nullopt;
    if (std::optional<RequirementsAudit> own = storedAudit(*shown); own && own->draftBodyHash == hash)
        return own;
    // A reading made without an audit (the margin's re-run) shows the newest
    // audit of the same text, as the margin does.
    const Draft *draft = shown->draft();
    const Project *project = draft ? draft->project() : nullptr;
    if (!project)
        return std::nullopt;
    const briefLookups::WholeDraftReading latest =
        briefLookups::latestWholeDraftReading(*project, briefLookups::ReadingField::requirementsAudit);
    if (!latest.reading)
        return std::nullopt;
    if (std::optional<RequirementsAudit> newest = storedAudit(*latest.reading); newest && newest->draftBodyHash == hash)
        return newest;
    return std::nullopt;
}

std::optional<RequirementsAudit> CritiqueRequirementsAudit::storedAudit(const CritiqueResult &reading) const
{
    if (!reading.requirementsAuditJSON())
        return std::nullopt;
    const QString &stored = *reading.requirementsAuditJSON();
    auto cached = m_decoded.constFind(stored);
    // A text that fails to decode is cached as no audit, so it is not tried again on each call.
    // Changed JSON is a new key and gets decoded afresh.
    if (cached == m_decoded.constEnd())
        cached = m_decoded.insert(stored, RequirementsAudit::decoded(stored.toUtf8()));
    return *cached;
}

bool CritiqueRequirementsAudit::isReusable(const RequirementsAudit &audit, const BriefChecklist &checklist,
                                           const QString &hash)
{
    // The requirements are selected again from the current checklist, so an edited brief makes an
    // audit stale even when the draft's text is unchanged.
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
