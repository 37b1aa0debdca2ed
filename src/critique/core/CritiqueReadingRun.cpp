/*
 * Runs one critique reading from the model's stream to the stored result, and lets a screen join a
 * reading already under way. The usual path is prepare(), open(), file(), storeAside(), land() and
 * settle(): partials fill the live aggregate, then the record file is written, and then the
 * records are saved. A Landing shared by the callbacks carries the run's own data, so the run can
 * finish after this object is gone, and settle() then leaves the result for the next visit.
 * prepare() has to come before open(), which reads the setup and the hold it puts in place.
 */
#include "critique/core/CritiqueReadingRun.h"

#include "app/FileError.h"
#include "core/Clock.h"
#include "core/GrowingText.h"
#include "core/WorkPool.h"
#include "critique/engine/CritiquePersistError.h"
#include "critique/engine/CritiqueReadingWork.h"
#include "critique/engine/CritiqueStreamParser.h"
#include "llm/PartialStream.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Project.h"
#include "store/Context.h"
#include "workspace/PieceStream.h"
#include "workspace/WorkspaceStore.h"

#include <QLoggingCategory>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <array>
#include <variant>

Q_DECLARE_LOGGING_CATEGORY(lcCritique)

namespace scrivet {

namespace {

const QString readingCutOffSentence = QStringLiteral("The reading was cut off before it finished \u2014 run it again.");

// The sections whose text shows while it is being written.
const QSet<QString> &runLiveTags()
{
    static const QSet<QString> tags{QStringLiteral("central_argument"), QStringLiteral("opening_hook"),
                                    QStringLiteral("recipient_simulation")};
    return tags;
}

} // namespace

// Finds the last place each opening tag occurs and returns the tag that lies furthest on, so text
// holding <findings> and later <rubric> gives rubric. Closing tags do not match because of their
// slash. With no tag at all each search gives -1, which never beats the starting -1, and the
// result is empty.
std::optional<QString> CritiqueReadingRun::latestOpenedSection(QStringView text)
{
    static const QStringList tags{
        QStringLiteral("readiness"),    QStringLiteral("numeric_score"), QStringLiteral("central_argument"),
        QStringLiteral("opening_hook"), QStringLiteral("disengagement"), QStringLiteral("recipient_simulation"),
        QStringLiteral("findings"),     QStringLiteral("rubric"),        QStringLiteral("confirmations"),
        QStringLiteral("mechanics"),    QStringLiteral("full_critique"),
    };
    std::optional<QString> found;
    qsizetype furthest = -1;
    for (const QString &tag : tags) {
        const qsizetype at = text.lastIndexOf(QLatin1Char('<') + tag + QLatin1Char('>'));
        if (at > furthest) {
            furthest = at;
            found = tag;
        }
    }
    return found;
}

namespace {

using Ending = CritiqueReadingRun::Ending;

Ending failedEnding(const QString &message)
{
    Ending ending;
    ending.kind = Ending::Kind::failed;
    ending.message = message;
    return ending;
}

// The failure a refused store leaves; a refused save leaves its id for the
// next attempt. It says whether the draft read is saved: a new version made
// for the reading went with its refused records.
Ending refused(UnstoredCritique &unstored, const CritiquePersistError &error, store::Context &context)
{
    qCWarning(lcCritique) << "couldn't store the reading:" << error.detail();
    // The id sends the next storeCritique() straight to the save, so records already in the
    // context are not inserted a second time. An error without an id leaves the earlier value as
    // it was.
    if (error.readingID())
        unstored.pendingID = error.readingID();
    const Project *project = context.object<Project>(unstored.projectID);
    unstored.sentence = (project && CritiquePersistence::draftSaved(unstored.reading, *project)
                             ? QStringLiteral("Saved draft, but couldn't write result: ")
                             : QStringLiteral("Couldn't save draft or write result: ")) +
        error.description();
    return failedEnding(unstored.sentence);
}

Ending storedEnding(const CritiquePersistence::Outcome &outcome)
{
    Ending ending;
    ending.kind = Ending::Kind::stored;
    ending.outcome = outcome;
    return ending;
}

// Stores a finished reading against its piece, fetched again by id: never
// the one open now.
Ending storeCritique(UnstoredCritique &unstored, store::Context &context, const CritiqueResultStore &store,
                     const Clock &clock)
{
    Project *project = context.object<Project>(unstored.projectID);
    // With the piece gone there is nothing to store against, so the ending carries no message and
    // no outcome.
    if (!project)
        return {};
    CritiquePersistence::Outcome outcome;
    try {
        if (const std::optional<QUuid> pending = unstored.pendingID) {
            // Its records are in the context already: only the save is owed.
            auto *result = context.object<CritiqueResult>(*pending);
            if (!result)
                return {};
            // A refused save is thrown so that it ends in the same catch as a refused first store,
            // and it carries the pending id so that another try again owes only the save.
            if (!context.save()) {
                const store::StoreError error = context.lastSaveError().value_or(store::StoreError());
                throw CritiquePersistError(error.description(), error.detail(), *pending);
            }
            outcome = {*pending, result->draft(), result};
        } else {
            outcome = CritiquePersistence::persist(unstored.reading, *project, context, store, clock);
        }
    } catch (const CritiquePersistError &error) {
        return refused(unstored, error, context);
    }
    return storedEnding(outcome);
}

// What writing a reading's record file handed back: its name relative to
// the store's folder, or why it could not be written.
using Written = std::variant<QString, CritiquePersistError>;

// Removes the record file written for a reading that does not land.
void removeRecordFile(const std::optional<Written> &written, const QUuid &readingID, const CritiqueResultStore &store)
{
    // An empty value means the write never ran, and an error means it gave no file name; in both
    // cases there is nothing to remove.
    if (!written || !std::holds_alternative<QString>(*written))
        return;
    try {
        store.remove(readingID);
    } catch (const FileError &error) {
        qCWarning(lcCritique) << "couldn't remove the record of a reading left behind:" << error.detail();
    }
}

// Puts a reading whose record file was written aside (or failed to be) into
// the context, its piece fetched again by id, and gives the id of its
// records, not saved yet; none when it ended here instead, with `ending`
// set. A piece that went meanwhile takes nothing, and its file goes; a draft
// that went is replaced as a first store would.
std::optional<QUuid> insertFiled(CritiquePersistence::Filing &filing, const Written &written,
                                 UnstoredCritique &unstored, store::Context &context, const CritiqueResultStore &store,
                                 const Clock &clock, Ending &ending)
{
    const QString *relativePath = std::get_if<QString>(&written);
    Project *project = context.object<Project>(unstored.projectID);
    // The file was written on a worker while the main thread went on, so the piece and the draft
    // are checked again here. When only the draft went, the prepared filing no longer fits: its
    // file is removed and the reading is stored from its values by storeCritique(), which prepares
    // everything anew.
    if (!project || !CritiquePersistence::draftRemains(filing, context)) {
        removeRecordFile(written, filing.record.id, store);
        ending = project ? storeCritique(unstored, context, store, clock) : Ending();
        return std::nullopt;
    }
    if (!relativePath) {
        ending = refused(unstored, std::get<CritiquePersistError>(written), context);
        return std::nullopt;
    }
    return CritiquePersistence::insert(filing, *relativePath, *project, context, clock).critiqueID;
}

// How a write aside ended: written, or refused with the store's error.
using WriteOutcome = std::optional<store::StoreError>;

// Writes what the context holds unsaved on a worker (saveAside()) and gives
// a future that finishes once the context has taken the write's outcome in,
// then found in `outcome`; it finishes cancelled, `outcome` empty, when the
// context goes first. The first outcome the context tells after the call is
// this write's: one write runs at a time, and a save waits for it first.
QFuture<void> writeAside(store::Context &context, const QUuid &readingID,
                         const std::shared_ptr<std::optional<WriteOutcome>> &outcome)
{
    context.saveAside();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const QFuture<void> future = promise->future();
    // When no write is under way after the call, no later signal can be counted on, so the outcome
    // is read at once and the future is already finished when the caller gets it.
    if (!context.isWriting()) {
        *outcome = context.lastSaveError();
        promise->finish();
        return future;
    }
    // Both connections sit in one shared array so that whichever signal comes first can cut both.
    // Otherwise a later save of the same context would report a second outcome for a write that is
    // over.
    auto heard = std::make_shared<std::array<QMetaObject::Connection, 2>>();
    const auto takeIn = [promise, heard, outcome](WriteOutcome taken) {
        for (const QMetaObject::Connection &connection : *heard)
            QObject::disconnect(connection);
        *outcome = std::move(taken);
        promise->finish();
    };
    (*heard)[0] = QObject::connect(&context, &store::Context::didSave, &context,
                                   [takeIn, readingID](const store::ChangeSet &saved) {
                                       // A save that does not contain this reading is passed over,
                                       // and the connections stay for the one that does.
                                       if (saved.contains<CritiqueResult>(readingID))
                                           takeIn(std::nullopt);
                                   });
    (*heard)[1] = QObject::connect(&context, &store::Context::saveFailed, &context,
                                   [takeIn](const store::StoreError &error) { takeIn(error); });
    return future;
}

} // namespace

// A run as the piece work follows it: what it reads, the aggregate it
// completed with, its hold and its future.
struct CritiqueReadingRun::Landing {
    // Filled from the setup in open(). The aggregate and the creation time go into a copy once the
    // stream has ended well, while this one goes on telling land() and settle() the piece and the
    // draft text.
    UnstoredCritique reading;
    std::optional<CritiqueAggregate> completed;
    std::optional<BackgroundLLMGate::Hold> hold;
    CritiqueReadingRun::Attacher attach;
    QFuture<void> run;
    // The writing of its record file, once it has finished streaming.
    QFuture<void> filing;
    // What it streamed so far, for a screen that comes back while it runs.
    std::shared_ptr<CritiqueLiveReading> live;
};

// The prompt is part of the kind, so readings for different prompts of one piece are separate
// work. Starting, cancelling, following and the keeper's live entry meet only through equal kinds,
// so they all have to build the kind here.
QString CritiqueReadingRun::workKind(const std::optional<QUuid> &promptID)
{
    return pieceWorkKind(critiqueReadingWork, promptID);
}

CritiqueReadingRun::CritiqueReadingRun(CritiqueService service, CritiqueResultStore store, store::Context &context,
                                       WorkspaceStore *workspace, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_store(std::move(store))
    , m_context(&context)
    , m_workspace(workspace)
    , m_clock(clock)
{
    if (m_workspace)
        connect(&m_workspace->pieceWork(), &PieceModelWork::workEnded, this, &CritiqueReadingRun::pieceWorkEnded);
}

// A run still under way is not cancelled. Its callbacks see their pointer to this object turn
// null, carry on, and settle with the keeper instead.
CritiqueReadingRun::~CritiqueReadingRun()
{
    // A reading in hand waits for the next visit to its piece.
    if (m_unstored && m_workspace)
        CritiqueKeeper::of(*m_workspace).keep(*m_unstored);
}

void CritiqueReadingRun::setCurrentSection(const std::optional<QString> &tag)
{
    if (m_currentSection == tag)
        return;
    m_currentSection = tag;
    emit liveChanged();
}

// Tells of the change without comparing, because the callers here use it only to clear a section
// that is showing.
void CritiqueReadingRun::setLiveSection(const std::optional<LiveSection> &live)
{
    m_liveSection = live;
    emit liveChanged();
}

void CritiqueReadingRun::insertCompleted(const QString &tag)
{
    if (m_completedSections.contains(tag))
        return;
    m_completedSections.insert(tag);
    emit liveChanged();
}

void CritiqueReadingRun::releaseHold()
{
    if (m_workspace)
        m_workspace->backgroundLLM().release(m_hold);
    m_hold.reset();
}

// Starts the live view afresh, for a new run from prepare() or for one joined in followLive(). The
// start time is passed in so that a joined reading keeps the time it really began at.
void CritiqueReadingRun::resetLive(const Setup &setup, const QDateTime &startedAt)
{
    m_setup = setup;
    m_rawBuffer.clear();
    m_aggregate = CritiqueAggregate();
    m_completedSections.clear();
    m_currentSection.reset();
    m_liveSection.reset();
    // Negative means that no section tag has been found yet, and refreshLiveSection() shows
    // nothing until one has.
    m_liveTagStart = -1;
    m_liveScan = LiveScan();
    m_runRecipient = setup.recipient;
    m_runIncludesMechanics = setup.includeMechanics;
    m_runSectionScope = setup.sectionScope;
    m_runBody = setup.body;
    // Anchors are worked out against the paragraphs that were read: a section reading passes its
    // first and last paragraph, while a whole draft passes no span.
    std::optional<std::pair<qint64, qint64>> span;
    if (setup.sectionScope)
        span = std::make_pair(setup.sectionScope->firstParagraph, setup.sectionScope->lastParagraph);
    m_anchorContext = CritiqueReanchor::Context::of(setup.body, span);
    CritiqueRunTiming timing;
    timing.startedAt = startedAt;
    timing.paragraphCount = m_anchorContext->paragraphs.size();
    m_lastRunTiming = timing;
    emit aggregateReset();
    emit liveChanged();
}

void CritiqueReadingRun::prepare(const Setup &setup)
{
    // A new run gives up a reading still waiting to be stored, together with the attacher that
    // belonged to it.
    m_unstored.reset();
    m_attach = {};
    resetLive(setup, m_clock.now());
    if (m_workspace) {
        BackgroundLLMGate &gate = m_workspace->backgroundLLM();
        // The new hold is taken before the old one is released, so background work finds no gap
        // between two runs in which nothing is held.
        const std::optional<BackgroundLLMGate::Hold> previous = m_hold;
        m_hold = gate.hold(QStringLiteral("critique reading"));
        gate.release(previous);
    }
}

void CritiqueReadingRun::open(const CritiqueService::Request &request, Attacher attach)
{
    if (!m_workspace)
        return;
    m_attach = attach;
    auto landing = std::make_shared<Landing>();
    landing->reading.projectID = m_setup.projectID;
    landing->reading.reading.draftBody = m_setup.body;
    landing->reading.reading.promptID = m_setup.promptID;
    landing->reading.reading.recipient = m_setup.recipient;
    landing->reading.reading.includeMechanics = m_setup.includeMechanics;
    landing->reading.reading.sectionScope = m_setup.sectionScope;
    // The landing has its own copy of the hold, so the end of the stream can release it even when
    // this object no longer exists.
    landing->hold = m_hold;
    landing->attach = std::move(attach);
    landing->live =
        std::make_shared<CritiqueLiveReading>(m_setup, m_lastRunTiming ? m_lastRunTiming->startedAt : m_clock.now());
    // Marks the run this object is showing. The callbacks compare their landing with it, so
    // partials and endings of a run that was stopped or replaced no longer touch the state here.
    m_landing = landing;

    // The callbacks may outlast this object, the workspace and the context, so each of these is
    // held through a QPointer and checked before use. The store is copied. The clock is captured
    // by reference and therefore has to live longer than the run.
    QPointer<CritiqueReadingRun> self(this);
    QPointer<WorkspaceStore> workspace(m_workspace);
    QPointer<store::Context> context(m_context);
    const CritiqueResultStore store = m_store;
    const Clock &clock = m_clock;
    const QString kind = workKind(m_setup.promptID);
    // Kept before the stream is followed, so a screen that arrives at any point of the run finds
    // something to join.
    CritiqueKeeper::of(*m_workspace).keepLive(m_setup.projectID, kind, landing->live);
    landing->run = followPieceStream(
        m_workspace->pieceWork(), m_setup.projectID, kind, m_streamer ? m_streamer(request) : m_service.stream(request),
        [self, landing](std::vector<CritiquePartial> partials) {
            for (const CritiquePartial &partial : partials) {
                // The completed aggregate is kept on the landing because that is what gets stored,
                // whether or not a screen is there to take the partials.
                if (const auto *completed = partial.as<CritiquePartial::Completed>())
                    landing->completed = completed->aggregate;
                landing->live->add(partial);
                if (self && self->m_landing == landing)
                    self->handlePartial(partial);
            }
        },
        [self, landing, workspace, context, store, &clock, kind](std::optional<LLMError> error) {
            if (workspace) {
                // Done before the check for cancelling, so a stopped run also gives back its hold
                // and leaves no live reading behind.
                workspace->backgroundLLM().release(landing->hold);
                CritiqueKeeper::of(*workspace).forgetLive(landing->reading.projectID, kind, landing->live.get());
            }
            if (landing->run.isCanceled() || !workspace || !context)
                return;
            // There are three ways on: a model error, a stream that ended before its findings were
            // closed, and a reading fit to store. Closed findings are enough for the last, so a
            // reading cut in a later section is still filed.
            if (error) {
                settle(self, landing, *workspace, kind, failedEnding(userMessageForLLMError(*error)), std::nullopt);
            } else if (!landing->completed || !landing->completed->findingsClosed) {
                settle(self, landing, *workspace, kind, failedEnding(readingCutOffSentence), std::nullopt);
            } else {
                UnstoredCritique unstored = landing->reading;
                unstored.reading.aggregate = *landing->completed;
                unstored.reading.createdAt = clock.now();
                file(self, landing, *workspace, *context, store, clock, kind, std::move(unstored));
            }
        });
}

void CritiqueReadingRun::file(const QPointer<CritiqueReadingRun> &self, const std::shared_ptr<Landing> &landing,
                              WorkspaceStore &workspace, store::Context &context, const CritiqueResultStore &store,
                              const Clock &clock, const QString &kind, UnstoredCritique unstored)
{
    // The piece is fetched by id because it may have been deleted while the reading streamed. Then
    // no file is written and the run settles with an empty ending.
    Project *project = context.object<Project>(unstored.projectID);
    if (!project) {
        settle(self, landing, workspace, kind, Ending(), std::nullopt);
        return;
    }
    // The record file holds the whole letter: it is encoded and written on
    // a worker, and the records go into the store once it is on disk. The
    // piece's work runs until then, so a quit waits for it.
    auto filing =
        std::make_shared<CritiquePersistence::Filing>(CritiquePersistence::prepare(unstored.reading, *project));
    // Empty while the file is not written: the writing may be cancelled
    // before it starts.
    auto written = std::make_shared<std::optional<Written>>();
    // The worker gets its own copies of the record and the store and writes its answer into the
    // shared value, so it touches neither the context nor the piece. The callback below reads that
    // value only after the future has ended.
    const QFuture<void> writing = QtConcurrent::run(writePool(), [record = filing->record, store, written] {
        try {
            *written = CritiquePersistence::writeRecord(record, store);
        } catch (const CritiquePersistError &error) {
            *written = error;
        }
    });
    // Held on the landing so that stop() can cancel this stage as well as the stream.
    landing->filing = writing;
    QPointer<WorkspaceStore> stillThere(&workspace);
    QPointer<store::Context> contextThere(&context);
    workspace.pieceWork().follow<void>(
        unstored.projectID, kind, writing,
        [self, landing, stillThere, contextThere, store, &clock, kind, filing, written,
         unstored = std::optional(std::move(unstored))](QFuture<void> writing) mutable {
            if (!stillThere || !contextThere)
                return;
            // A cancel may come before the write starts, leaving no answer, or too late to stop
            // it, with the file already on disk. Looking at the answer tells the two apart.
            if (writing.isCanceled() || !*written) {
                // Stopped, or its piece deleted for good: nothing lands.
                removeRecordFile(*written, filing->record.id, store);
                settle(self, landing, *stillThere, kind, Ending(), std::nullopt);
                return;
            }
            // An id from insertFiled() means that the records are in the context and still owe a
            // save. Without one the ending is already decided and the run can land.
            Ending ending;
            const std::optional<QUuid> inserted =
                insertFiled(*filing, **written, *unstored, *contextThere, store, clock, ending);
            if (inserted)
                storeAside(self, landing, *stillThere, *contextThere, kind, *inserted, std::move(*unstored));
            else
                land(self, landing, *stillThere, kind, ending, std::move(unstored));
        });
}

void CritiqueReadingRun::storeAside(const QPointer<CritiqueReadingRun> &self, const std::shared_ptr<Landing> &landing,
                                    WorkspaceStore &workspace, store::Context &context, const QString &kind,
                                    const QUuid &readingID, UnstoredCritique unstored)
{
    // The records are in the context: the store file takes them on a
    // worker, out of the frame, and the piece's work runs until the context
    // has taken the write in, so a quit waits for it. Nothing stops it.
    auto outcome = std::make_shared<std::optional<WriteOutcome>>();
    const QFuture<void> writing = writeAside(context, readingID, outcome);
    QPointer<WorkspaceStore> stillThere(&workspace);
    QPointer<store::Context> contextThere(&context);
    workspace.pieceWork().follow<void>(
        unstored.projectID, kind, writing,
        [self, landing, stillThere, contextThere, kind, readingID, outcome,
         unstored = std::optional(std::move(unstored))](QFuture<void>) mutable {
            if (!stillThere || !contextThere || !*outcome)
                return;
            // When the write went through but the result has since left the context, the ending
            // stays empty and nothing is reported as stored.
            Ending ending;
            if (const WriteOutcome &refusal = **outcome) {
                // Its records stay pending in the context, for the next save.
                ending = refused(*unstored, CritiquePersistError(refusal->description(), refusal->detail(), readingID),
                                 *contextThere);
            } else if (auto *result = contextThere->object<CritiqueResult>(readingID)) {
                ending = storedEnding({readingID, result->draft(), result});
            }
            land(self, landing, *stillThere, kind, ending, std::move(unstored));
        });
}

void CritiqueReadingRun::land(const QPointer<CritiqueReadingRun> &self, const std::shared_ptr<Landing> &landing,
                              WorkspaceStore &workspace, const QString &kind, const Ending &ending,
                              std::optional<UnstoredCritique> unstored)
{
    // The reading's values are worth keeping only after a failure, when storeAgain() may need
    // them. Dropping them here also keeps settle() from handing a stored reading to the keeper as
    // one still to be stored.
    if (ending.kind != Ending::Kind::failed)
        unstored.reset();
    // The attacher comes from the landing, so it runs even when the screen has gone, and it runs
    // before the ending is told. It gets the draft text that was read, not the text as it stands
    // now.
    if (ending.outcome.result && landing->attach)
        landing->attach(*ending.outcome.result, landing->reading.reading.draftBody);
    settle(self, landing, workspace, kind, ending, std::move(unstored));
}

void CritiqueReadingRun::settle(const QPointer<CritiqueReadingRun> &self, const std::shared_ptr<Landing> &landing,
                                WorkspaceStore &workspace, const QString &kind, const Ending &ending,
                                std::optional<UnstoredCritique> unstored)
{
    // These differ once stop() has dropped the landing or a newer open() has replaced it. The
    // ending then goes the same way as for a screen that was closed.
    if (self && self->m_landing == landing) {
        self->landed(ending, std::move(unstored));
        return;
    }
    // No screen shows this run any more: the next one takes up what it left.
    CritiqueKeeper &keeper = CritiqueKeeper::of(workspace);
    // At most one trace is left: the reading to store again, the id of the stored one, or a notice
    // with the failure. takeUp() looks for these three. An empty ending leaves none.
    if (unstored)
        keeper.keep(*unstored);
    else if (ending.kind == Ending::Kind::stored)
        keeper.keepLanded(landing->reading.projectID, ending.outcome.critiqueID);
    else if (ending.kind == Ending::Kind::failed)
        workspace.pieceWork().leaveNotice(landing->reading.projectID, kind, ending.message);
}

void CritiqueReadingRun::stop()
{
    // Asked before the state below is cleared, so the signal at the end goes out only when there
    // was a reading to stop.
    const bool wasReading = isReading();
    if (m_landing) {
        // Cancelling both futures covers the stream and the writing of the record file. A save
        // already begun by storeAside() is not cancelled: it still lands, but with the landing
        // dropped here its result goes to the keeper.
        m_landing->run.cancel();
        m_landing->filing.cancel();
        m_landing.reset();
    }
    // A followed reading was started elsewhere and has no landing here, so it is cancelled through
    // the piece work by its piece and kind.
    if (m_followed && m_workspace)
        m_workspace->pieceWork().cancel(m_followed->first, workKind(m_followed->second));
    m_followed.reset();
    stopFollowingLive();
    releaseHold();
    if (wasReading)
        emit stoppedReading();
}

void CritiqueReadingRun::landed(const Ending &ending, std::optional<UnstoredCritique> unstored)
{
    m_landing.reset();
    // Only forgotten, not released: the callback at the end of the stream has already released the
    // same hold through the landing's copy.
    m_hold.reset();
    m_unstored = std::move(unstored);
    if (m_lastRunTiming && !m_lastRunTiming->finishedAt) {
        // Ended without its completion: broken off or failed.
        m_lastRunTiming->finishedAt = m_clock.now();
        CritiqueRunTiming::log(*m_lastRunTiming, QStringLiteral("error"));
    }
    // The landing and the hold are cleared before the signals go out, so a listener finds the run
    // over and can start another.
    emit ended(ending);
    emit stoppedReading();
}

// Collects what a reading left for this piece, or joins one that is still running.
// pieceWorkEnded() calls it again when the followed work ends, and that second call picks up the
// result. A run of this object's own reports through landed(), so nothing is taken up while there
// is one.
void CritiqueReadingRun::takeUp(const QUuid &projectID, const std::optional<QUuid> &promptID)
{
    if (!m_workspace || m_landing)
        return;
    PieceModelWork &work = m_workspace->pieceWork();
    const QString kind = workKind(promptID);
    const bool wasFollowing = m_followed.has_value();
    // What a reading left says it has landed, even while its work is still
    // being counted as running.
    const std::optional<QString> failure = work.takeNotice(projectID, kind);
    CritiqueKeeper &keeper = CritiqueKeeper::of(*m_workspace);
    const std::optional<UnstoredCritique> kept = keeper.take(projectID);
    const std::optional<QUuid> landed = keeper.takeLanded(projectID);
    if (!failure && !kept && !landed && work.isRunning(projectID, kind)) {
        m_followed = std::make_pair(projectID, promptID);
        // The live reading is joined on the first call only. Joining it again would connect the
        // same signal twice, and each later partial would be handled twice.
        if (!wasFollowing) {
            if (const std::shared_ptr<CritiqueLiveReading> live = keeper.live(projectID, kind))
                followLive(live);
            emit readingFollowed();
        }
        return;
    }
    m_followed.reset();
    stopFollowingLive();
    if (kept)
        m_unstored = kept;
    // A failure notice decides first, then a reading kept for another try, told with the sentence
    // it was refused with. After these, a landed id or a followed reading that has ended counts as
    // stored elsewhere. A visit that followed nothing and finds nothing sends no signal.
    Ending ending;
    if (failure)
        ending = failedEnding(*failure);
    else if (kept)
        ending = failedEnding(kept->sentence);
    else if (wasFollowing || landed)
        ending.kind = Ending::Kind::storedElsewhere;
    else
        return;
    if (landed)
        ending.outcome.critiqueID = *landed;
    emit ended(ending);
    if (wasFollowing)
        emit stoppedReading();
}

// Replays the partials so far through handlePartial() and then connects for the rest. Both happen
// in one go on the main thread, so no partial falls between them or comes twice. The shared
// pointer keeps the reading alive after the keeper has forgotten it.
void CritiqueReadingRun::followLive(const std::shared_ptr<CritiqueLiveReading> &reading)
{
    m_followedLive = reading;
    resetLive(reading->setup(), reading->startedAt());
    for (const CritiquePartial &partial : reading->partials())
        handlePartial(partial);
    connect(reading.get(), &CritiqueLiveReading::arrived, this, &CritiqueReadingRun::handlePartial);
}

void CritiqueReadingRun::stopFollowingLive()
{
    if (m_followedLive)
        disconnect(m_followedLive.get(), nullptr, this, nullptr);
    m_followedLive.reset();
}

void CritiqueReadingRun::pieceWorkEnded(const QUuid &projectID, const QString &kind)
{
    // The reading is still marked as followed when takeUp() runs, which is how takeUp() knows to
    // send stoppedReading() as well.
    if (m_followed && m_followed->first == projectID && workKind(m_followed->second) == kind)
        takeUp(projectID, m_followed->second);
}

// Tries the reading in hand again, without a model call and without a worker. When it is refused
// once more it stays in hand, carrying the new sentence and any id that storeCritique() put into
// it, so it can be tried as often as needed.
void CritiqueReadingRun::storeAgain()
{
    if (!m_unstored || !m_context)
        return;
    const Ending ending = storeCritique(*m_unstored, *m_context, m_store, m_clock);
    if (ending.kind != Ending::Kind::failed) {
        if (ending.outcome.result && m_attach)
            m_attach(*ending.outcome.result, m_unstored->reading.draftBody);
        m_unstored.reset();
    }
    emit ended(ending);
}

// Works out the paragraph anew from the anchor the model gave, the quoted words and the note
// number, against the text that was read. Without an anchor context the finding passes through
// unchanged. It is taken by value, so the partial it came from stays as it was.
ParsedFinding CritiqueReadingRun::reanchored(ParsedFinding finding) const
{
    if (m_anchorContext)
        finding.paragraphAnchor = CritiqueReanchor::anchor(
            finding.paragraphAnchor, finding.quotedSubstring,
            finding.noteAnchor ? std::optional<QString>(QString::number(*finding.noteAnchor)) : std::nullopt,
            *m_anchorContext);
    return finding;
}

ParsedConfirmation CritiqueReadingRun::reanchored(ParsedConfirmation confirmation) const
{
    if (m_anchorContext)
        confirmation.paragraphAnchor = CritiqueReanchor::anchor(
            confirmation.paragraphAnchor, confirmation.quotedSubstring, std::nullopt, *m_anchorContext);
    return confirmation;
}

CritiqueMechanicsItem CritiqueReadingRun::reanchored(CritiqueMechanicsItem item) const
{
    if (m_anchorContext)
        item.paragraph = CritiqueReanchor::anchor(item.paragraph, item.quote, item.note, *m_anchorContext);
    return item;
}

void CritiqueReadingRun::appendText(const QString &text)
{
    reserveToGrow(m_rawBuffer, text.size());
    m_rawBuffer.append(text);
    // A tag is complete only with its closing bracket, so a delta without one cannot open a
    // section and needs no search.
    if (text.contains(QLatin1Char('>'))) {
        // Only the new text and the 24 characters before it are searched, which keeps the cost of
        // a delta small in a long reading. That is enough for a tag split between deltas: the
        // longest, <recipient_simulation>, has 22 characters, so at most 21 of them came earlier.
        // A longer tag would need a wider margin.
        const qsizetype k = std::min<qsizetype>(m_rawBuffer.size(), text.size() + 24);
        const QStringView tail = QStringView(m_rawBuffer).right(k);
        if (const std::optional<QString> tag = latestOpenedSection(tail)) {
            // Turns the place in the tail into a place in the whole buffer: with 1000 characters
            // in the buffer, a tail of 40 and the tag 10 into it, the tag starts at 970.
            const qsizetype at = m_rawBuffer.size() - k + tail.lastIndexOf(QLatin1Char('<') + *tag + QLatin1Char('>'));
            if (tag != m_currentSection || at != m_liveTagStart)
                m_liveTagStart = at;
            setCurrentSection(tag);
        }
    }
    refreshLiveSection();
    emit liveChanged();
}

void CritiqueReadingRun::refreshLiveSection()
{
    // Text shows only for the sections in runLiveTags(), and only between the opening tag and the
    // section's completion. Anything showing is cleared as soon as this no longer holds.
    if (!m_currentSection || !runLiveTags().contains(*m_currentSection) ||
        m_completedSections.contains(*m_currentSection) || m_liveTagStart < 0) {
        if (m_liveSection)
            setLiveSection(std::nullopt);
        return;
    }
    // A scan starts over when another tag opens, or the same one at a new place, or when nothing
    // is showing for a section still open. The check on closed keeps text that arrives after the
    // closing tag from opening the section again.
    if (m_liveScan.tag != *m_currentSection || m_liveScan.tagStart != m_liveTagStart ||
        (!m_liveSection && !m_liveScan.closed)) {
        m_liveScan = LiveScan{*m_currentSection, m_liveTagStart};
        // The content begins behind the tag and its two brackets: <opening_hook> found at 100 has
        // 14 characters, so reading starts at 114.
        m_liveScan.scanned = m_liveScan.leadingFrom = m_liveTagStart + m_currentSection->size() + 2;
        // Told with the delta that brought it, as what it shows so far.
        m_liveSection = LiveSection{*m_currentSection, QString()};
    }
    if (!m_liveScan.closed)
        readLiveSection();
    // Once the closing tag is in, the live text goes away; the finished text comes with the
    // section's own partial.
    if (m_liveScan.closed && m_liveSection)
        setLiveSection(std::nullopt);
}

// Extends the shown text by what has arrived since the last call. All positions live in m_liveScan
// and only move forward, so a long section is not read from its start for each delta.
void CritiqueReadingRun::readLiveSection()
{
    LiveScan &scan = m_liveScan;
    const QStringView raw(m_rawBuffer);
    const qsizetype contentStart = scan.tagStart + scan.tag.size() + 2;
    const QString closing = QStringLiteral("</") + scan.tag + u'>';
    // The search steps back by one character less than the closing tag, which may be split between
    // deltas. </opening_hook> has 15 characters, so with 500 scanned the search starts at 486,
    // though never before the content.
    if (raw.indexOf(closing, std::max(contentStart, scan.scanned - closing.size() + 1)) >= 0) {
        scan.closed = true;
        return;
    }
    // Remembers a bracket that has opened and not closed, with -1 for none. It is kept between
    // calls because the rest of the tag may come with a later delta.
    for (qsizetype at = scan.scanned; at < raw.size(); ++at) {
        if (raw[at] == u'<')
            scan.openBracket = at;
        else if (raw[at] == u'>')
            scan.openBracket = -1;
    }
    scan.scanned = raw.size();
    // A tag still arriving at the end is not shown yet.
    const qsizetype cut = scan.openBracket >= 0 ? scan.openBracket : raw.size();
    // Nothing shows until the first character that is not a space. leadingFrom remembers how far
    // the blank start has been checked, and shownFrom stays negative until then.
    if (scan.shownFrom < 0) {
        while (scan.leadingFrom < cut && raw[scan.leadingFrom].isSpace())
            ++scan.leadingFrom;
        if (scan.leadingFrom == cut)
            return;
        scan.shownFrom = scan.shownTo = scan.leadingFrom;
    }
    // Spaces at the end are held back until more text follows. With content from 114, "Hello "
    // shows five letters and sets shownTo to 119; when "world" arrives, the part from 119 on, "
    // world", is appended.
    qsizetype end = cut;
    while (end > scan.shownFrom && raw[end - 1].isSpace())
        --end;
    // What shows only ever grows at its end: the new part is appended.
    if (end > scan.shownTo) {
        reserveToGrow(m_liveSection->text, end - scan.shownTo);
        m_liveSection->text.append(raw.sliced(scan.shownTo, end - scan.shownTo));
        scan.shownTo = end;
    }
}

// Applies one partial to the live state, in the same way for this object's own run and for a
// replayed one. Text deltas and the completion return early because they send their own signals.
// The others update the aggregate and end in one aggregateChanged().
void CritiqueReadingRun::handlePartial(const CritiquePartial &partial)
{
    if (const auto *delta = partial.as<CritiquePartial::TextDelta>()) {
        appendText(delta->text);
        return;
    }
    if (const auto *completed = partial.as<CritiquePartial::Completed>()) {
        completeRun(completed->aggregate);
        return;
    }
    // A closed section fills its field and is entered as completed, which also stops its live text
    // at the next delta. Entering it twice changes nothing.
    if (const auto *hook = partial.as<CritiquePartial::OpeningHook>()) {
        m_aggregate.openingHook = hook->text;
        insertCompleted(QStringLiteral("opening_hook"));
    } else if (const auto *drop = partial.as<CritiquePartial::Disengagement>()) {
        m_aggregate.disengagementParagraph = drop->paragraph;
        m_aggregate.disengagementReason = drop->reason;
        insertCompleted(QStringLiteral("disengagement"));
    } else if (const auto *argument = partial.as<CritiquePartial::CentralArgument>()) {
        m_aggregate.centralArgument = argument->text;
        insertCompleted(QStringLiteral("central_argument"));
    } else if (const auto *simulation = partial.as<CritiquePartial::RecipientSimulation>()) {
        m_aggregate.recipientSimulation = simulation->text;
        insertCompleted(QStringLiteral("recipient_simulation"));
    } else if (const auto *score = partial.as<CritiquePartial::NumericScore>()) {
        m_aggregate.numericScore = score->score;
        insertCompleted(QStringLiteral("numeric_score"));
    } else if (const auto *readiness = partial.as<CritiquePartial::Readiness>()) {
        m_aggregate.readiness = readiness->readiness;
        m_aggregate.readinessNote = readiness->note;
        insertCompleted(QStringLiteral("readiness"));
        if (m_lastRunTiming && !m_lastRunTiming->readinessAt)
            m_lastRunTiming->readinessAt = m_clock.now();
    } else if (const auto *letter = partial.as<CritiquePartial::FullCritique>()) {
        m_aggregate.fullCritique = letter->text;
        m_aggregate.fullCritiqueClosed = true;
        insertCompleted(QStringLiteral("full_critique"));
    } else {
        handleList(partial);
    }
    emit aggregateChanged();
}

// A list can come item by item while it streams and then whole when its section closes. The whole
// list replaces the single items, so none is doubled, and aggregateReset() tells listeners that
// indexes given out before no longer count.
void CritiqueReadingRun::handleList(const CritiquePartial &partial)
{
    // Only the first call sets the time, so later findings and the closing list do not move it.
    const auto firstFindingMark = [this] {
        if (m_lastRunTiming && !m_lastRunTiming->firstFindingAt)
            m_lastRunTiming->firstFindingAt = m_clock.now();
    };
    if (const auto *finding = partial.as<CritiquePartial::Finding>()) {
        m_aggregate.findings.append(reanchored(finding->finding));
        firstFindingMark();
        // Gives the index of the item just added: 0 for the first, 2 for the third.
        emit findingAppended(int(m_aggregate.findings.size() - 1));
    } else if (const auto *findings = partial.as<CritiquePartial::Findings>()) {
        QList<ParsedFinding> list;
        for (const ParsedFinding &item : findings->findings)
            list.append(reanchored(item));
        m_aggregate.findings = list;
        m_aggregate.findingsClosed = true;
        insertCompleted(QStringLiteral("findings"));
        // A reading that closes without findings leaves the time of its first finding empty.
        if (!list.isEmpty())
            firstFindingMark();
        emit aggregateReset();
    } else if (const auto *confirmation = partial.as<CritiquePartial::Confirmation>()) {
        m_aggregate.confirmations.append(reanchored(confirmation->confirmation));
        emit confirmationAppended(int(m_aggregate.confirmations.size() - 1));
    } else if (const auto *confirmations = partial.as<CritiquePartial::Confirmations>()) {
        QList<ParsedConfirmation> list;
        for (const ParsedConfirmation &item : confirmations->confirmations)
            list.append(reanchored(item));
        m_aggregate.confirmations = list;
        insertCompleted(QStringLiteral("confirmations"));
        emit aggregateReset();
    } else if (const auto *line = partial.as<CritiquePartial::RubricLine>()) {
        // Rubric lines have no signal of their own; the aggregateChanged() that handlePartial()
        // sends afterwards covers them.
        m_aggregate.rubric.append(line->line);
    } else if (const auto *rubric = partial.as<CritiquePartial::Rubric>()) {
        m_aggregate.rubric = rubric->lines;
        insertCompleted(QStringLiteral("rubric"));
    } else if (const auto *item = partial.as<CritiquePartial::MechanicsItem>()) {
        m_aggregate.mechanics.append(reanchored(item->item));
        emit mechanicsAppended(int(m_aggregate.mechanics.size() - 1));
    } else if (const auto *mechanics = partial.as<CritiquePartial::Mechanics>()) {
        QList<CritiqueMechanicsItem> list;
        for (const CritiqueMechanicsItem &each : mechanics->items)
            list.append(reanchored(each));
        m_aggregate.mechanics = list;
        insertCompleted(QStringLiteral("mechanics"));
        emit aggregateReset();
    }
}

void CritiqueReadingRun::completeRun(const CritiqueAggregate &final)
{
    // The final aggregate replaces everything gathered from the partials, so a list that was only
    // partly streamed does not linger. The reset goes out first because the earlier indexes no
    // longer hold.
    m_aggregate = final;
    emit aggregateReset();
    emit aggregateChanged();
    // resetLive() normally sets the timing. This covers a completion that comes without it, whose
    // start and finish then practically fall together.
    if (!m_lastRunTiming) {
        CritiqueRunTiming timing;
        timing.startedAt = m_clock.now();
        m_lastRunTiming = timing;
    }
    m_lastRunTiming->finishedAt = m_clock.now();
    m_lastRunTiming->outputTokens = final.outputTokens;
    // An estimate of one token for four characters, rounded down: 6000 characters give 1500. It
    // stands beside the count the aggregate itself reports.
    m_lastRunTiming->estimatedOutputTokens = m_rawBuffer.size() / 4;
    m_lastRunTiming->findingCount = final.findings.size();
    QString how = QStringLiteral("cutOff");
    // Closed findings alone give "cutAfterFindings", which open() still files. "complete" also
    // needs the full critique closed and a stop reason other than the token limit. With the
    // findings open it stays "cutOff", which open() turns into a failure.
    if (final.findingsClosed) {
        const bool complete = final.fullCritiqueClosed && final.stopReason != QStringLiteral("max_tokens");
        how = complete ? QStringLiteral("complete") : QStringLiteral("cutAfterFindings");
    }
    CritiqueRunTiming::log(*m_lastRunTiming, how);
}

} // namespace scrivet
