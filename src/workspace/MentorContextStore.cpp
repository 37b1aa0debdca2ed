#include "workspace/MentorContextStore.h"

#include "core/JsonRead.h"
#include "core/Text.h"
#include "model/JsonForms.h"
#include "model/UndecodableJson.h"
#include "model/discovery/MentorContext.h"
#include "model/project/Project.h"
#include "store/Context.h"
#include "workspace/WorkspaceSave.h"

namespace scrivet {

namespace {

constexpr QStringView saveCategory = u"mentor-context";

std::vector<MentorTurn> turnsOf(const MentorContext &context)
{
    return MentorTurn::decodeWindow(context.recentTurnsJSON()).value_or(std::vector<MentorTurn>());
}

// `turns` with `turn` added, the oldest beyond `size` dropped, encoded ("[]"
// when a turn cannot be written). Any thread.
QByteArray windowWith(std::vector<MentorTurn> turns, const MentorTurn &turn, qint64 size)
{
    turns.push_back(turn);
    const auto excess = static_cast<qint64>(turns.size()) - size;
    if (excess > 0)
        turns.erase(turns.begin(), turns.begin() + excess);
    return MentorTurn::encodeWindow(turns).value_or(QByteArrayLiteral("[]"));
}

void applyObjective(Project &project, const std::optional<QString> &objective)
{
    if (!objective)
        return;
    const QString trimmed = text::trimmed(*objective);
    if (!trimmed.isEmpty())
        project.objective.set(trimmed);
}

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

MentorContextStore::MentorContextStore(store::Context &modelContext, qint64 windowSize, const Clock &clock)
    : m_context(modelContext)
    , m_windowSize(windowSize)
    , m_clock(clock)
{
}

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
    context.recentTurnsJSON.set(windowWith(turns.value_or(std::vector<MentorTurn>()), turn, m_windowSize));
    stamp(context, saving);
}

std::function<MentorContextStore::AddedTurn()> MentorContextStore::addingTurn(Project &project, MentorTurn turn)
{
    return [turn = std::move(turn), addedTo = contextOf(project).recentTurnsJSON(), size = m_windowSize] {
        const std::optional<std::vector<MentorTurn>> turns = MentorTurn::decodeWindow(addedTo);
        return AddedTurn{turn, addedTo, turns ? std::optional(windowWith(*turns, turn, size)) : std::nullopt};
    };
}

void MentorContextStore::keepAdded(Project &project, const AddedTurn &added, Saving saving)
{
    MentorContext &context = contextOf(project);
    if (!added.window || context.recentTurnsJSON() != added.addedTo) {
        appendTurn(project, added.turn, saving);
        return;
    }
    context.recentTurnsJSON.set(*added.window);
    stamp(context, saving);
}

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
    const std::optional<PendingProposal> earlier = context.pendingProposal();

    if (!signal.beatSatisfactionUpdates.empty()) {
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
            if (earlier) {
                const ReclassificationTarget &target = earlier->target;
                applyClassification(project, target.proposedMode, target.proposedType, target.proposedObjective);
            }
            project.doorHypothesisFlag.set(false);
        } else if (const auto *amend = std::get_if<ProposalResolution::Amend>(&answer)) {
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

    stamp(context);
}

} // namespace scrivet
