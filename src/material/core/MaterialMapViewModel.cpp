/*
 * Runs the scoring of a piece's notes against its prompts and derives from the stored records what
 * the material map shows. runScoring() copies prompts and notes into plain inputs, waits for the
 * service through a watcher and hands the reply to storeResults(), which writes the fits onto the
 * notes and saves. List order, badges and cells are computed from those notes on each call, with
 * nothing cached. The piece is held by id and looked up again, since it may be deleted during a
 * run.
 */
#include "material/core/MaterialMapViewModel.h"

#include "core/Clock.h"
#include "material/core/MaterialMapText.h"
#include "model/discovery/CoverageDimension.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"
#include "workspace/PieceModelWork.h"
#include "workspace/WorkspaceSave.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QSet>
#include <algorithm>

namespace scrivet {

namespace {

// A raw value the enum doesn't know becomes none, so the service receives only the values
// NoteInput allows.
std::optional<QString> knownDimension(const std::optional<QString> &raw)
{
    if (!raw || !enumFromRaw<CoverageDimension>(*raw))
        return std::nullopt;
    return raw;
}

double bestScore(const WorkingNote &note)
{
    const std::optional<PromptFit> best = note.bestPromptFit();
    return best ? best->score : -1.0;
}

// Like bestScore(), gives -1 where there is no fit, which is below a score of 0, so unscored notes
// sort after scored ones. A prompt added after the last run has no fit yet.
double scoreFor(const WorkingNote &note, const QUuid &promptID)
{
    for (const PromptFit &fit : note.promptFits()) {
        if (fit.promptID == promptID)
            return fit.score;
    }
    return -1.0;
}

} // namespace

std::shared_ptr<MaterialMapViewModel> MaterialMapViewModel::create(Project &project, store::Context &context,
                                                                   std::shared_ptr<MaterialFitServicing> fitService,
                                                                   const Clock &clock, PieceModelWork *pieceWork)
{
    std::shared_ptr<MaterialMapViewModel> model(
        new MaterialMapViewModel(project, context, std::move(fitService), clock, pieceWork));
    // May save. A failure here comes too early for a caller to hear saveErrorChanged(), so it has
    // to be read from saveError().
    model->clearOrphanedReservations();
    return model;
}

// Keeps the project's id, not the reference. The context, clock and piece work are not owned; the
// context must outlive this object, which a run can hold beyond its sheet.
MaterialMapViewModel::MaterialMapViewModel(Project &project, store::Context &context,
                                           std::shared_ptr<MaterialFitServicing> fitService, const Clock &clock,
                                           PieceModelWork *pieceWork)
    : m_projectID(project.id())
    , m_context(context)
    , m_fitService(std::move(fitService))
    , m_clock(clock)
    , m_pieceWork(pieceWork)
{
    connect(&m_context, &store::Context::objectsChanged, this, &MaterialMapViewModel::onObjectsChanged);
}

Project *MaterialMapViewModel::project() const
{
    return m_context.object<Project>(m_projectID);
}

void MaterialMapViewModel::setPromptFilter(const std::optional<QUuid> &promptID)
{
    if (m_promptFilter == promptID)
        return;
    m_promptFilter = promptID;
    emit promptFilterChanged();
}

QList<Prompt *> MaterialMapViewModel::sortedPrompts() const
{
    const Project *piece = project();
    return piece ? piece->orderedPrompts() : QList<Prompt *>{};
}

bool MaterialMapViewModel::canMap() const
{
    const Project *piece = project();
    return piece && sortedPrompts().size() >= 2 && !piece->workingNotes().isEmpty();
}

std::optional<QDateTime> MaterialMapViewModel::lastComputedAt() const
{
    const Project *piece = project();
    if (!piece)
        return std::nullopt;
    std::optional<QDateTime> latest;
    for (const WorkingNote *note : piece->workingNotes()) {
        if (note->fitComputedAt() && (!latest || *note->fitComputedAt() > *latest))
            latest = note->fitComputedAt();
    }
    return latest;
}

bool MaterialMapViewModel::isStale() const
{
    const std::optional<QDateTime> computed = lastComputedAt();
    if (!computed)
        return false;
    // lastComputedAt() found a time, so the piece exists and project() is not null here.
    const QList<WorkingNote *> notes = project()->workingNotes();
    // Strictly later: with a map of 10:00, a note of 10:00 leaves it fresh and one of 10:01 makes
    // it stale.
    return std::any_of(notes.begin(), notes.end(),
                       [&](const WorkingNote *note) { return note->createdAt() > *computed; });
}

// Compares key by key, going on only at a tie. With a filter on prompt 2, a note reserved for it
// with 0.3 precedes an unreserved one with 0.9; two reserved or two unreserved notes compare by
// their score for prompt 2. Without a filter each note's best score counts. Missing scores act as
// -1, so notes without them still have a fixed place in the sort.
bool MaterialMapViewModel::noteSortsBefore(const WorkingNote &a, const WorkingNote &b) const
{
    double keyA = 0;
    double keyB = 0;
    if (m_promptFilter) {
        const bool aReserved = a.assignedPromptID() == m_promptFilter;
        const bool bReserved = b.assignedPromptID() == m_promptFilter;
        if (aReserved != bReserved)
            return aReserved;
        keyA = scoreFor(a, *m_promptFilter);
        keyB = scoreFor(b, *m_promptFilter);
    } else {
        keyA = bestScore(a);
        keyB = bestScore(b);
    }
    if (keyA != keyB)
        return keyA > keyB;
    const double surpriseA = a.surpriseScore().value_or(-1.0);
    const double surpriseB = b.surpriseScore().value_or(-1.0);
    if (surpriseA != surpriseB)
        return surpriseA > surpriseB;
    return a.createdAt() > b.createdAt();
}

QList<WorkingNote *> MaterialMapViewModel::orderedNotes() const
{
    const Project *piece = project();
    if (!piece)
        return {};
    QList<WorkingNote *> notes = piece->workingNotes();
    // Stable, so notes equal in every key keep the order in which the piece lists them.
    std::stable_sort(notes.begin(), notes.end(),
                     [this](const WorkingNote *a, const WorkingNote *b) { return noteSortsBefore(*a, *b); });
    return notes;
}

std::vector<NoteBadge> MaterialMapViewModel::badges(const WorkingNote &note) const
{
    std::vector<NoteBadge> badges;
    if (note.surpriseScore())
        badges.push_back({NoteBadge::Kind::surprise, MaterialMapText::surpriseBadge(*note.surpriseScore())});
    const std::vector<PromptFit> fits = note.promptFits();
    if (const std::optional<PromptFit> best = note.bestPromptFit()) {
        const QList<Prompt *> prompts = sortedPrompts();
        // The number is the prompt's present place, not one saved with the fit: reordering prompts
        // changes the badge, and a best fit for a removed prompt gives none.
        for (qsizetype i = 0; i < prompts.size(); ++i) {
            if (prompts[i]->id() == best->promptID)
                badges.push_back({NoteBadge::Kind::bestFit, MaterialMapText::bestFitBadge(i + 1)});
        }
    }
    if (PromptFit::isSplitDecision(fits))
        badges.push_back({NoteBadge::Kind::splitDecision, MaterialMapText::splitDecision});
    return badges;
}

std::vector<FitCell> MaterialMapViewModel::cells(const WorkingNote &note) const
{
    const std::vector<PromptFit> fits = note.promptFits();
    if (fits.empty())
        return {};
    std::vector<FitCell> cells;
    const QList<Prompt *> prompts = sortedPrompts();
    for (qsizetype i = 0; i < prompts.size(); ++i) {
        const QUuid id = prompts[i]->id();
        FitCell cell{id, i + 1, std::nullopt, std::nullopt, note.assignedPromptID() == id, m_promptFilter == id};
        // Matched by id while walking today's prompts: one added since the run gets a cell without
        // a score, shown as a dash, and a fit for a deleted prompt is passed over.
        const auto fit = std::find_if(fits.begin(), fits.end(), [&](const PromptFit &f) { return f.promptID == id; });
        if (fit != fits.end()) {
            cell.score = fit->score;
            cell.rationale = fit->rationale;
        }
        cells.push_back(cell);
    }
    return cells;
}

QFuture<void> MaterialMapViewModel::runScoring()
{
    // A second call during a run gets a future that is already finished, not the running one's.
    if (m_isScoring || !canMap())
        return QtFuture::makeReadyFuture();
    const Project *piece = project();
    const QList<WorkingNote *> notes = piece->workingNotes();

    const std::optional<QString> objective = piece->objective();
    std::vector<MaterialFitServicing::PromptInput> prompts;
    for (const Prompt *prompt : sortedPrompts())
        prompts.push_back({prompt->id(), prompt->text(), prompt->wordLimit()});
    std::vector<MaterialFitServicing::NoteInput> noteInputs;
    // Ids rather than note pointers go into the callback, since a note can be deleted before the
    // reply comes.
    QList<QUuid> noteIDs;
    for (const WorkingNote *note : notes) {
        noteInputs.push_back({note->id(), note->text(), knownDimension(note->dimensionRaw()), note->surpriseScore()});
        noteIDs.append(note->id());
    }
    // Taken as the run starts, so a note created while the model works is
    // later than the map and makes it stale.
    const QDateTime computedAt = m_clock.now();

    setIsScoring(true);
    // Set before the sentence, because the flag has no signal of its own: a listener of
    // scoreErrorChanged() must find it already up to date. The failure branch keeps the same
    // order.
    m_scoreErrorOpensSettings = false;
    setScoreError(std::nullopt);
    QFuture<std::vector<NoteFitResult>> call =
        m_fitService->scoreFits(objective && !objective->isEmpty() ? objective : std::nullopt, prompts, noteInputs);
    // Copies of a QFuture share one state, so a cancel through the tracker reaches the call
    // watched below.
    if (m_pieceWork)
        m_pieceWork->track(m_projectID, call);

    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // Has no parent, so the handler deletes it. The connection holds `self`, which keeps this
    // object alive until then; shared_from_this() needs the shared pointer made by create().
    auto *watcher = new QFutureWatcher<std::vector<NoteFitResult>>();
    connect(watcher, &QFutureWatcherBase::finished, this,
            [self = shared_from_this(), watcher, done, noteIDs, computedAt] {
                QFuture<std::vector<NoteFitResult>> finished = watcher->future();
                try {
                    finished.waitForFinished();
                    // waitForFinished() rethrows the call's exception, but a cancelled future can
                    // finish with neither exception nor result, and result() would then have
                    // nothing to return. Throwing puts that case on the common failure path.
                    if (finished.resultCount() == 0)
                        throw LLMError::cancelled();
                    self->storeResults(finished.result(), noteIDs, computedAt);
                } catch (...) {
                    const MaterialFitError error = MaterialFitError::fromFailure(std::current_exception());
                    self->m_scoreErrorOpensSettings = errorOpensSettings(error);
                    self->setScoreError(mappingErrorMessage(error));
                }
                // Cleared before the returned future finishes, so a continuation can start the
                // next run at once.
                self->setIsScoring(false);
                done->finish();
                watcher->deleteLater();
            });
    // Given the future only after the connection is made, so a call that finishes early is not
    // missed.
    watcher->setFuture(call);
    return done->future();
}

void MaterialMapViewModel::storeResults(const std::vector<NoteFitResult> &results, const QList<QUuid> &noteIDs,
                                        const QDateTime &computedAt)
{
    Project *piece = project();
    if (!piece)
        return;
    // Holds pointers into `results`, which outlives it. Should a note appear twice, the later
    // result wins.
    QHash<QUuid, const NoteFitResult *> byNote;
    for (const NoteFitResult &result : results)
        byNote.insert(result.noteID, &result);
    bool stored = false;
    // Walks the notes sent, not the results: a result for another id is ignored, and a note
    // without a result keeps its former fits and time.
    for (const QUuid &id : noteIDs) {
        const NoteFitResult *result = byNote.value(id);
        // The note is read again: one deleted while the model worked is skipped.
        WorkingNote *note = m_context.object<WorkingNote>(id);
        if (!result || !note || note->project() != piece)
            continue;
        note->setPromptFits(result->fits, computedAt);
        stored = true;
    }
    if (stored)
        save();
}

void MaterialMapViewModel::toggleReservation(WorkingNote &note, const QUuid &promptID)
{
    if (note.assignedPromptID() == promptID)
        clearReservation(note);
    else
        reserve(note, promptID);
}

void MaterialMapViewModel::reserve(WorkingNote &note, const QUuid &promptID)
{
    const Project *piece = project();
    if (!piece || !piece->promptWithID(promptID))
        return;
    note.assignedPromptID.set(promptID);
    save();
}

void MaterialMapViewModel::clearReservation(WorkingNote &note)
{
    note.assignedPromptID.set(std::nullopt);
    save();
}

// A reservation for a prompt that has gone would show in no cell, since cells() walks the present
// prompts, so the writer could not see it there.
void MaterialMapViewModel::clearOrphanedReservations()
{
    const Project *piece = project();
    if (!piece)
        return;
    QSet<QUuid> promptIDs;
    for (const Prompt *prompt : piece->prompts())
        promptIDs.insert(prompt->id());
    bool changed = false;
    for (WorkingNote *note : piece->workingNotes()) {
        if (note->assignedPromptID() && !promptIDs.contains(*note->assignedPromptID())) {
            note->assignedPromptID.set(std::nullopt);
            changed = true;
        }
    }
    if (changed)
        save();
}

QString MaterialMapViewModel::mappingErrorMessage(const MaterialFitError &error)
{
    if (!error.llmError())
        return QStringLiteral("Couldn't map your material. Try again.");
    switch (error.llmError()->kind()) {
    case LLMError::Kind::unauthorized:
        return QStringLiteral("Your API key was rejected \u2014 check it and try again.");
    case LLMError::Kind::rateLimited:
    case LLMError::Kind::overloaded:
        return QStringLiteral("The model is busy right now. Try mapping again in a moment.");
    case LLMError::Kind::missingAPIKey: return QStringLiteral("Add your API key in settings, then try mapping again.");
    case LLMError::Kind::toolMissing: return error.llmError()->description();
    case LLMError::Kind::cancelled: return QStringLiteral("Mapping was cancelled.");
    // Listed one by one without a default, so a compiler can warn when a kind is added; these
    // share the closing sentence.
    case LLMError::Kind::badRequest:
    case LLMError::Kind::server:
    case LLMError::Kind::decodingFailed:
    case LLMError::Kind::streamProtocol:
    case LLMError::Kind::stalled:
    case LLMError::Kind::network: break;
    }
    return QStringLiteral("Couldn't map your material \u2014 a network or service error. Try again.");
}

bool MaterialMapViewModel::errorOpensSettings(const MaterialFitError &error)
{
    if (!error.llmError())
        return false;
    const LLMError::Kind kind = error.llmError()->kind();
    return kind == LLMError::Kind::missingAPIKey || kind == LLMError::Kind::toolMissing;
}

void MaterialMapViewModel::setIsScoring(bool scoring)
{
    if (m_isScoring == scoring)
        return;
    m_isScoring = scoring;
    emit isScoringChanged();
}

// Signals only on a change. runScoring() clears the sentence first, so the same failure twice
// running still signals.
void MaterialMapViewModel::setScoreError(const std::optional<QString> &sentence)
{
    if (m_scoreError == sentence)
        return;
    m_scoreError = sentence;
    emit scoreErrorChanged();
}

void MaterialMapViewModel::setSaveError(const std::optional<QString> &sentence)
{
    if (m_saveError == sentence)
        return;
    m_saveError = sentence;
    emit saveErrorChanged();
}

void MaterialMapViewModel::save()
{
    if (saveWorkspace(m_context, u"material-map"))
        setSaveError(std::nullopt);
    else
        setSaveError(QStringLiteral("Couldn't save the material map. Your changes are kept and will be saved with "
                                    "the next change."));
}

void MaterialMapViewModel::onObjectsChanged(const store::ChangeSet &changes)
{
    // Notes and prompts of any piece count, so the signal can also follow changes elsewhere; only
    // the project record is narrowed to this piece.
    if (changes.contains<WorkingNote>() || changes.contains<Prompt>() || changes.contains<Project>(m_projectID))
        emit recordsChanged();
}

} // namespace scrivet
