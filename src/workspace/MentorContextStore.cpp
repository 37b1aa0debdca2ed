/*
 * Maintains a piece's mentor context: a window of recent turns held as JSON, plus the focus,
 * proposals and beat satisfaction that the quality layer's verdicts change. Turns reach the window
 * one at a time through appendTurn, or by merging in the stored turns it lacks, on a worker or on
 * the calling thread. Both merging paths make the window in takingIn and put it in place in
 * keepTakenIn, which refuses a result once the piece's window has changed. Changes to the context
 * end in stamp, which raises the version and either saves or leaves the save to the caller.
 */
#include "workspace/MentorContextStore.h"
#include "workspace/MentorContextStore_p.h"

#include "core/JsonRead.h"
#include "core/Text.h"
#include "core/WhenFinished.h"
#include "core/WorkPool.h"
#include "model/JsonForms.h"
#include "model/UndecodableJson.h"
#include "model/conversation/InterviewTurn.h"
#include "model/discovery/MentorContext.h"
#include "model/project/Project.h"
#include "store/Context.h"
#include "workspace/WorkspaceSave.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <array>
#include <memory>

namespace scrivet {

// What a worker made of a window: the window it was made from, the stored
// turns it took in, and the window with them taken in, none when it lacks
// none or a turn cannot be written.
struct MentorContextStore::TakenIn {
    QByteArray from;
    // Handed back with the result so that m_whole can remember which turns the window was checked
    // against.
    std::vector<MentorTurn> stored;
    std::optional<QByteArray> window;
    // Whether the window it was made from does not decode.
    bool fromUndecodable = false;
    // Whether the window kept (the one made, else the one it was made from)
    // lacks none of the stored turns.
    bool whole = false;
};

namespace {

constexpr QStringView saveCategory = u"mentor-context";

// A window that does not decode reads as empty here, which suits reading alone: a caller that
// replaces the window has to tell the two apart, to keep a copy first.
std::vector<MentorTurn> turnsOf(const MentorContext &context)
{
    return MentorTurn::decodeWindow(context.recentTurnsJSON()).value_or(std::vector<MentorTurn>());
}

// `turns` with `turn` added, the oldest beyond `size` dropped.
std::vector<MentorTurn> windowWith(std::vector<MentorTurn> turns, const MentorTurn &turn, qint64 size)
{
    turns.push_back(turn);
    // With a size of 32 and 32 turns held, the new turn makes 33, the excess is 1 and the oldest
    // goes.
    const auto excess = static_cast<qint64>(turns.size()) - size;
    if (excess > 0)
        turns.erase(turns.begin(), turns.begin() + excess);
    return turns;
}

// Whether a window of `turns` lacks none of the `stored` turns: taking them
// in leaves it as it is. Any thread.
bool lacksNone(const std::vector<MentorTurn> &turns, const std::vector<MentorTurn> &stored, qint64 size)
{
    return !detail::windowTakingIn(turns, stored, size);
}

// Whether `turn` of a window is `stored`: the window keeps dates to the second.
bool isStored(const MentorTurn &turn, const MentorTurn &stored)
{
    // Whole seconds are compared because a stored turn may carry milliseconds that its window
    // entry has lost: 12:00:05.250 and 12:00:05.000 are the same turn when speaker and text agree.
    return turn.createdAt.toSecsSinceEpoch() == stored.createdAt.toSecsSinceEpoch() && turn.speaker == stored.speaker &&
        turn.text == stored.text;
}

// The piece's newest `size` turns that are not blank, oldest first, as its
// window holds them.
std::vector<MentorTurn> newestStoredTurns(const Project &project, qint64 size)
{
    QList<InterviewTurn *> turns = project.interviewTurns();
    // Blank and speakerless turns go before the newest are counted, so they take up no places in
    // the window; this also makes the dereference of the speaker below valid.
    turns.removeIf([](const InterviewTurn *turn) { return !turn->speaker() || text::isBlank(turn->text()); });
    std::stable_sort(turns.begin(), turns.end(),
                     [](const InterviewTurn *a, const InterviewTurn *b) { return a->orderIndex() < b->orderIndex(); });
    std::vector<MentorTurn> newest;
    // With 40 turns left and a size of 32 this starts at index 8; with fewer than 32 it starts at
    // 0 and takes them all.
    for (qsizetype at = std::max<qsizetype>(0, turns.size() - size); at < turns.size(); ++at)
        newest.push_back(MentorTurn{*turns.at(at)->speaker(), turns.at(at)->text(), turns.at(at)->createdAt()});
    return newest;
}

// Runs `then` once `context`'s write under way has ended and its outcome is
// taken in, at once when none is under way; never once `receiver` has gone.
void afterTheWriteUnderWay(store::Context &context, QObject &receiver, const std::function<void()> &then)
{
    if (!context.isWriting()) {
        then();
        return;
    }
    // The connections are shared with the handler because it is built before they exist. Whichever
    // signal comes first disconnects both, so `then` runs once and not again after a later write.
    auto heard = std::make_shared<std::array<QMetaObject::Connection, 2>>();
    const auto ended = [heard, then] {
        for (const QMetaObject::Connection &connection : *heard)
            QObject::disconnect(connection);
        then();
    };
    (*heard)[0] = QObject::connect(&context, &store::Context::didSave, &receiver, ended);
    (*heard)[1] = QObject::connect(&context, &store::Context::saveFailed, &receiver, ended);
}

void applyObjective(Project &project, const std::optional<QString> &objective)
{
    if (!objective)
        return;
    // An objective that is blank after trimming leaves the piece's present one in place instead of
    // clearing it.
    const QString trimmed = text::trimmed(*objective);
    if (!trimmed.isEmpty())
        project.objective.set(trimmed);
}

// Each part that is none leaves the piece's own value as it is, so a partial proposal changes only
// what it names.
void applyClassification(Project &project, const std::optional<Mode> &mode, const std::optional<WritingType> &type,
                         const std::optional<QString> &objective)
{
    applyObjective(project, objective);
    if (mode)
        project.setMode(mode);
    if (type)
        project.writingTypeRaw.set(rawValue(*type));
}

} // namespace

// With a size of 3, window [B, D] and stored [A, B, C, D], A goes in before B, B is found held and
// C goes in before D; the oldest of the four is then dropped, leaving [B, C, D].
std::optional<std::vector<MentorTurn>> detail::windowTakingIn(std::vector<MentorTurn> window,
                                                              const std::vector<MentorTurn> &stored, qint64 size)
{
    const std::vector<MentorTurn> was = window;
    for (auto turn = stored.begin(); turn != stored.end(); ++turn) {
        if (std::ranges::any_of(window, [&turn](const MentorTurn &held) { return isStored(held, *turn); }))
            continue;
        // Finds the first held turn that was stored after this one. When there is none the search
        // gives the end, and the turn is appended.
        const auto later = std::ranges::find_if(window, [&turn, &stored](const MentorTurn &held) {
            return std::any_of(std::next(turn), stored.end(),
                               [&held](const MentorTurn &after) { return isStored(held, after); });
        });
        window.insert(later, *turn);
    }
    const auto excess = static_cast<qint64>(window.size()) - size;
    if (excess > 0)
        window.erase(window.begin(), window.begin() + excess);
    // Compared only after trimming: an old stored turn may be inserted at the front and dropped
    // again at once, which counts as no change and spares a needless write.
    return window == was ? std::nullopt : std::optional(std::move(window));
}

// The context and the clock are kept by reference, so both must outlive this object.
MentorContextStore::MentorContextStore(store::Context &modelContext, qint64 windowSize, const Clock &clock)
    : m_context(modelContext)
    , m_windowSize(windowSize)
    , m_clock(clock)
{
}

// Creating a context saves at once, so even a caller that only reads may cause a write; contextOf
// is the variant that leaves a new context pending.
MentorContext &MentorContextStore::fetchOrCreateContext(Project &project)
{
    const QList<MentorContext *> existing = project.mentorContexts();
    if (!existing.isEmpty())
        return *existing.first();
    MentorContext &context = insertContext(project);
    saveWorkspace(m_context, saveCategory);
    return context;
}

MentorContext &MentorContextStore::insertContext(Project &project)
{
    return *m_context.insert(std::make_unique<MentorContext>(&project, m_clock));
}

// Callers set their fields first, since the save made here has to include them.
void MentorContextStore::stamp(MentorContext &context, Saving saving)
{
    context.version.set(context.version() + 1);
    context.updatedAt.set(m_clock.now());
    if (saving == Saving::now)
        saveWorkspace(m_context, saveCategory);
}

MentorContext &MentorContextStore::contextOf(Project &project)
{
    const QList<MentorContext *> existing = project.mentorContexts();
    return existing.isEmpty() ? insertContext(project) : *existing.first();
}

void MentorContextStore::appendTurn(Project &project, const MentorTurn &turn, Saving saving)
{
    // A new context goes into the store with the window that holds the turn,
    // in the one save below: a turn's text (and the record of it the caller
    // left pending) is not written twice.
    MentorContext &context = contextOf(project);
    const std::optional<std::vector<MentorTurn>> turns = MentorTurn::decodeWindow(context.recentTurnsJSON());
    // Stored turns that no longer decode are replaced only once a copy of them is kept.
    if (!turns && !keepUndecodableJson(context, "recentTurnsJSON", context.recentTurnsJSON()))
        return;
    // After an undecodable window has been copied, the new one starts from this turn alone.
    const std::vector<MentorTurn> window = windowWith(turns.value_or(std::vector<MentorTurn>()), turn, m_windowSize);
    const std::optional<QByteArray> made = MentorTurn::encodeWindow(window);
    context.recentTurnsJSON.set(made.value_or(QByteArrayLiteral("[]")));
    stamp(context, saving);
    std::vector<MentorTurn> stored = newestStoredTurns(project, m_windowSize);
    // The new window may still lack stored turns that were never taken in, so it is remembered as
    // whole only after a check, and only when it could be encoded.
    if (made && lacksNone(window, stored, m_windowSize))
        m_whole = Whole{*made, std::move(stored)};
}

void MentorContextStore::takeInStoredTurnsAside(Project &project)
{
    // The id is captured rather than the piece, which may be gone by the time the write ends.
    afterTheWriteUnderWay(m_context, m_results, [this, projectID = project.id()] { startTakingIn(projectID); });
}

void MentorContextStore::startTakingIn(const QUuid &projectID)
{
    Project *project = m_context.object<Project>(projectID);
    const QList<MentorContext *> contexts = project ? project->mentorContexts() : QList<MentorContext *>();
    if (contexts.isEmpty())
        return;
    // The window and turns are gathered here as values, so the worker touches no model object.
    const QFuture<TakenIn> taking = QtConcurrent::run(workPool(), takingIn, contexts.first()->recentTurnsJSON(),
                                                      newestStoredTurns(*project, m_windowSize), m_windowSize);
    whenFinished(&m_results, taking, [this, projectID](const TakenIn &taken) {
        Project *piece = m_context.object<Project>(projectID);
        if (!piece)
            return;
        // False means the window changed while the worker ran, for instance through appendTurn;
        // the work is started again from the window as it is now.
        if (!keepTakenIn(*piece, taken, Saving::byCaller))
            startTakingIn(projectID);
        else if (taken.window)
            m_context.saveSoon();
    });
}

void MentorContextStore::takeInStoredTurns(Project &project)
{
    const QList<MentorContext *> contexts = project.mentorContexts();
    if (contexts.isEmpty())
        return;
    std::vector<MentorTurn> stored = newestStoredTurns(project, m_windowSize);
    // The piece's window cannot change between takingIn and keepTakenIn on this path, so the
    // result of keepTakenIn needs no check.
    const QByteArray &window = contexts.first()->recentTurnsJSON();
    // A window found whole before is not decoded again while it and the
    // stored turns are as they were: a quit asks before its sheet and again
    // at its end.
    if (m_whole && m_whole->stored == stored && (m_whole->window.isSharedWith(window) || m_whole->window == window))
        return;
    keepTakenIn(project, takingIn(window, std::move(stored), m_windowSize), Saving::byCaller);
}

MentorContextStore::TakenIn MentorContextStore::takingIn(const QByteArray &from, std::vector<MentorTurn> stored,
                                                         qint64 size)
{
    const std::optional<std::vector<MentorTurn>> turns = MentorTurn::decodeWindow(from);
    const std::optional<std::vector<MentorTurn>> taken =
        detail::windowTakingIn(turns.value_or(std::vector<MentorTurn>()), stored, size);
    std::optional<QByteArray> window = taken ? MentorTurn::encodeWindow(*taken) : std::nullopt;
    // Worked out before `stored` is moved away below. A window that did not decode is not marked
    // whole, even when a new one was made from the stored turns.
    const bool whole = turns && (!taken || (window && lacksNone(*taken, stored, size)));
    return {from, std::move(stored), std::move(window), !turns, whole};
}

bool MentorContextStore::keepTakenIn(Project &project, const TakenIn &taken, Saving saving)
{
    const QList<MentorContext *> contexts = project.mentorContexts();
    // Without a context there is nothing to keep and nothing to redo, so the caller is told not to
    // try again.
    if (contexts.isEmpty())
        return true;
    MentorContext &context = *contexts.first();
    // Replacing a window that has changed since would lose the turns added to it in the meantime.
    if (context.recentTurnsJSON() != taken.from)
        return false;
    if (taken.window) {
        // Stored turns that no longer decode are replaced only once a copy of them is kept.
        if (taken.fromUndecodable && !keepUndecodableJson(context, "recentTurnsJSON", taken.from))
            return true;
        context.recentTurnsJSON.set(*taken.window);
        stamp(context, saving);
    }
    if (taken.whole)
        m_whole = Whole{context.recentTurnsJSON(), taken.stored};
    return true;
}

// The turn count is that of the window, not of the whole interview, so it stops growing at the
// window size.
MentorContextStore::Snapshot MentorContextStore::snapshot(Project &project)
{
    MentorContext &context = fetchOrCreateContext(project);
    const std::vector<MentorTurn> turns = turnsOf(context);
    Snapshot snapshot;
    snapshot.version = context.version();
    snapshot.turnCount = static_cast<qint64>(turns.size());
    if (!turns.empty())
        snapshot.lastTurnText = turns.back().text;
    snapshot.registerBaseline = context.registerBaseline();
    snapshot.durableFactCount = context.durableFactCount();
    return snapshot;
}

// Unlike the two setters below, this one stamps and saves even when the value is unchanged.
void MentorContextStore::setRegisterBaseline(Project &project, double baseline)
{
    MentorContext &context = fetchOrCreateContext(project);
    context.registerBaseline.set(baseline);
    stamp(context);
}

void MentorContextStore::setCurrentFocus(Project &project, std::optional<BeatID> focus)
{
    MentorContext &context = fetchOrCreateContext(project);
    if (context.currentFocus() == focus)
        return;
    context.currentFocusRaw.set(focus ? std::optional(rawValue(*focus)) : std::nullopt);
    stamp(context);
}

void MentorContextStore::setPendingProposal(Project &project, const std::optional<PendingProposal> &proposal)
{
    MentorContext &context = fetchOrCreateContext(project);
    if (context.pendingProposal() == proposal)
        return;
    context.setPendingProposal(proposal);
    stamp(context);
}

void MentorContextStore::applyQualitySignal(Project &project, const QualitySignal &signal, qint64 turn,
                                            const std::optional<QString> &composedQuestion)
{
    MentorContext &context = fetchOrCreateContext(project);
    // Read before the routing below can replace the pending proposal: a confirmation or rejection
    // is about this earlier one.
    const std::optional<PendingProposal> earlier = context.pendingProposal();

    if (!signal.beatSatisfactionUpdates.empty()) {
        // Merged into the stored map, so beats the verdict does not mention keep their
        // satisfaction.
        BeatMap map = context.beatSatisfactionMap();
        for (const auto &[beat, satisfaction] : signal.beatSatisfactionUpdates)
            map[beat] = satisfaction;
        context.setBeatSatisfactionMap(map);
    }

    const auto &next = signal.routing.next;
    if (const auto *probe = std::get_if<QualitySignal::Routing::Probe>(&next)) {
        context.currentFocusRaw.set(rawValue(probe->beat));
    } else if (const auto *reclassify = std::get_if<QualitySignal::Routing::Reclassify>(&next)) {
        context.setPendingProposal(PendingProposal{reclassify->target, turn, composedQuestion.value_or(QString())});
    }

    if (signal.proposalResolution) {
        if (!std::holds_alternative<QualitySignal::Routing::Reclassify>(next))
            context.setPendingProposal(std::nullopt);
        const auto &answer = signal.proposalResolution->answer;
        if (std::holds_alternative<ProposalResolution::Confirm>(answer)) {
            // A confirmation with no earlier proposal has no target to apply, but still clears the
            // flag below.
            if (earlier) {
                const ReclassificationTarget &target = earlier->target;
                applyClassification(project, target.proposedMode, target.proposedType, target.proposedObjective);
            }
            project.doorHypothesisFlag.set(false);
        } else if (const auto *amend = std::get_if<ProposalResolution::Amend>(&answer)) {
            // The writer's own version is applied without consulting the earlier proposal, so an
            // amendment works even when none was pending.
            const AmendedState &state = amend->newState;
            applyClassification(project, state.mode, state.type, state.objective);
            if (state.modifiers)
                project.setModifiers(*state.modifiers);
            project.doorHypothesisFlag.set(false);
        } else if (earlier) { // reject
            std::vector<RuledOutHypothesis> ruledOut = context.ruledOutHypotheses();
            ruledOut.push_back(RuledOutHypothesis{earlier->target, turn});
            context.setRuledOutHypotheses(ruledOut);
            context.setPendingProposal(std::nullopt);
        }
    }

    // One stamp for the whole verdict: version 7 becomes 8 however many fields changed, and the
    // save comes after the piece's own changes.
    stamp(context);
}

} // namespace scrivet
