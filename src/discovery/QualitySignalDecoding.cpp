/*
 * Turns a quality reply into a QualitySignal in two passes. The first reads the whole JSON into
 * plain structs whose enum-like values are still strings. The second maps those strings to enums:
 * a routing or resolution that cannot be acted on throws, while an unrecognised beat, axis or
 * modifier is left out and the rest of the reply survives. Both passes report through fail(), so
 * shape faults and mapping faults reach the caller as the same error type.
 */
#include "discovery/QualitySignalDecoding.h"

#include "core/Text.h"
#include "discovery/DiscoveryRequest_p.h"
#include "discovery/PerTurnQualityError.h"
#include "discovery/ReplyJson.h"
#include "discovery/StrictJson_p.h"

namespace scrivet {

namespace {

using detail::StrictJsonObject;

// Being [[noreturn]], this lets mapRouting and mapResolution end in a call to it without a return
// value.
[[noreturn]] void fail(QString message)
{
    throw PerTurnQualityError::parseFailed(std::move(message));
}

// The reply's shape, read whole before anything is mapped.
struct TargetDTO {
    std::optional<QString> proposedMode;
    std::optional<QString> proposedType;
    std::optional<QString> proposedObjective;
    // Not optional, unlike its neighbours: a target without evidence fails the whole decode.
    QString evidence;
};

// beatID and target are optional here because the need for them depends on type; mapRouting
// demands the one its case uses.
struct RoutingDTO {
    QString type;
    std::optional<QString> beatID;
    std::optional<TargetDTO> target;
};

struct BeatSatisfactionDTO {
    bool satisfied = false;
    double distinctiveness = 0.0;
    std::map<QString, bool> partial;
};

struct ContradictionDTO {
    QString axis;
    QString signal;
};

// Absent modifiers and an empty list are different values, and mapResolution keeps them apart.
struct AmendedStateDTO {
    std::optional<QString> mode;
    std::optional<QString> type;
    std::optional<QString> objective;
    std::optional<QStringList> modifiers;
};

struct ProposalResolutionDTO {
    QString type;
    std::optional<AmendedStateDTO> newState;
};

// Beats, axes and types stay raw strings here, so an unfamiliar name is not a shape error and its
// fate is left to the mapping pass.
struct PerTurnQualityDTO {
    RoutingDTO routing;
    QStringList satisfiedBeats;
    std::vector<std::pair<QString, BeatSatisfactionDTO>> beatSatisfactionUpdates;
    std::vector<ContradictionDTO> contradictions;
    std::optional<QString> insufficiencyReason;
    double confidenceLevel = 0.0;
    QStringList materialShape;
    std::optional<ProposalResolutionDTO> proposalResolution;
    std::optional<QString> deepeningPrompt;
};

// Braced initialisers run left to right, so with several faults in one target the first member
// listed here is the one reported.
TargetDTO readTarget(const StrictJsonObject &object)
{
    return {object.optionalString(QStringLiteral("proposedMode")),
            object.optionalString(QStringLiteral("proposedType")),
            object.optionalString(QStringLiteral("proposedObjective")), object.string(QStringLiteral("evidence"))};
}

RoutingDTO readRouting(const StrictJsonObject &object)
{
    RoutingDTO routing{object.string(QStringLiteral("type")), object.optionalString(QStringLiteral("beatID")),
                       std::nullopt};
    // A null target counts as absent. One that is present must be well formed even if the routing
    // type has no use for it: "proceed" with a target lacking evidence still fails.
    if (const auto target = object.optionalObject(QStringLiteral("target")))
        routing.target = readTarget(*target);
    return routing;
}

BeatSatisfactionDTO readBeatSatisfaction(const StrictJsonObject &object)
{
    return {object.boolean(QStringLiteral("satisfied")), object.number(QStringLiteral("distinctiveness")),
            object.booleanMembers(QStringLiteral("partial"))};
}

ProposalResolutionDTO readResolution(const StrictJsonObject &object)
{
    ProposalResolutionDTO resolution{object.string(QStringLiteral("type")), std::nullopt};
    if (const auto state = object.optionalObject(QStringLiteral("newState")))
        resolution.newState = AmendedStateDTO{
            state->optionalString(QStringLiteral("mode")), state->optionalString(QStringLiteral("type")),
            state->optionalString(QStringLiteral("objective")), state->optionalStrings(QStringLiteral("modifiers"))};
    return resolution;
}

// Reads the keys in a fixed order and stops at the first fault, which is the one the error names.
// Keys read with the optional calls may be missing or null; the others, the lists included, must
// be there, though a list may be empty.
PerTurnQualityDTO readReply(const QByteArray &utf8)
{
    const StrictJsonObject root = StrictJsonObject::parse(utf8);
    PerTurnQualityDTO reply;
    reply.routing = readRouting(root.object(QStringLiteral("routing")));
    reply.satisfiedBeats = root.strings(QStringLiteral("satisfiedBeats"));
    // The key is kept beside its value because it is the raw beat name, which decodeQualitySignal
    // maps later.
    for (const auto &[key, value] : root.objectMembers(QStringLiteral("beatSatisfactionUpdates")))
        reply.beatSatisfactionUpdates.emplace_back(key, readBeatSatisfaction(value));
    for (const StrictJsonObject &item : root.objects(QStringLiteral("contradictions")))
        reply.contradictions.push_back({item.string(QStringLiteral("axis")), item.string(QStringLiteral("signal"))});
    reply.insufficiencyReason = root.optionalString(QStringLiteral("insufficiencyReason"));
    reply.confidenceLevel = root.number(QStringLiteral("confidenceLevel"));
    reply.materialShape = root.strings(QStringLiteral("materialShape"));
    if (const auto resolution = root.optionalObject(QStringLiteral("proposalResolution")))
        reply.proposalResolution = readResolution(*resolution);
    reply.deepeningPrompt = root.optionalString(QStringLiteral("deepeningPrompt"));
    return reply;
}

// Gives nothing both for an absent string and for one that enumFromRaw does not recognise; a
// caller that must tell the two apart has to look at the raw string.
template <typename E>
std::optional<E> known(const std::optional<QString> &raw)
{
    return raw ? enumFromRaw<E>(*raw) : std::nullopt;
}

// Picks the routing case by an exact, case-sensitive match on type. Members that belong to another
// case are ignored, so a beatID sent with "proceed" has no effect.
QualitySignal::Routing mapRouting(const RoutingDTO &routing)
{
    if (routing.type == u"probe") {
        if (const std::optional<BeatID> beat = known<BeatID>(routing.beatID))
            return {QualitySignal::Routing::Probe{*beat}};
        // Reached for an absent beatID, reported as "got nil", and for an unknown one, reported
        // with its own text.
        fail(QStringLiteral("probe routing missing valid beatID (got %1)")
                 .arg(routing.beatID.value_or(QStringLiteral("nil"))));
    }
    if (routing.type == u"reclassify") {
        if (!routing.target)
            fail(QStringLiteral("reclassify routing missing target"));
        const TargetDTO &target = *routing.target;
        // An unknown mode or type becomes an empty proposal and does not fail the reply; the
        // objective and evidence pass through as written.
        return {QualitySignal::Routing::Reclassify{{known<Mode>(target.proposedMode),
                                                    known<WritingType>(target.proposedType), target.proposedObjective,
                                                    target.evidence}}};
    }
    if (routing.type == u"proceed")
        return {QualitySignal::Routing::Proceed{}};
    fail(QStringLiteral("unknown routing.type: ") + routing.type);
}

ProposalResolution mapResolution(const ProposalResolutionDTO &resolution)
{
    if (resolution.type == u"confirm")
        return {ProposalResolution::Confirm{}};
    if (resolution.type == u"reject")
        return {ProposalResolution::Reject{}};
    if (resolution.type == u"amend") {
        if (!resolution.newState)
            fail(QStringLiteral("amend resolution missing newState"));
        const AmendedStateDTO &state = *resolution.newState;
        // Unset means the reply gave no modifiers; an empty set means it gave a list from which
        // nothing was kept. A list holding one unknown name therefore yields an empty set, not an
        // unset one. Repeated names fold into one.
        std::optional<std::set<Modifier>> modifiers;
        if (state.modifiers) {
            modifiers.emplace();
            for (const QString &raw : *state.modifiers) {
                if (const std::optional<Modifier> modifier = enumFromRaw<Modifier>(raw))
                    modifiers->insert(*modifier);
            }
        }
        return {ProposalResolution::Amend{
            {known<Mode>(state.mode), known<WritingType>(state.type), state.objective, std::move(modifiers)}}};
    }
    fail(QStringLiteral("unknown proposalResolution.type: ") + resolution.type);
}

} // namespace

QualitySignal decodeQualitySignal(QStringView reply)
{
    const QString extracted = extractJSONObject(reply);
    // Must come before toUtf8(), which replaces unpaired surrogates and so would hide the fault
    // from the JSON parser.
    if (!detail::hasUtf8Form(extracted))
        fail(QStringLiteral("non-utf8 response body"));
    // Declared outside the try so that the catch covers reading alone; the mapping below throws
    // its final error type directly.
    PerTurnQualityDTO dto;
    try {
        dto = readReply(extracted.toUtf8());
    } catch (const detail::StrictJsonFailure &failure) {
        fail(QStringLiteral("json decode: ") + failure.description);
    }

    QualitySignal signal;
    // Runs after the full read, so a reply with both an unknown routing type and a missing
    // confidenceLevel is reported as a "json decode" fault.
    signal.routing = mapRouting(dto.routing);
    // Keeps the reply's order, and a beat listed twice is added twice.
    for (const QString &raw : dto.satisfiedBeats) {
        if (const std::optional<BeatID> beat = enumFromRaw<BeatID>(raw))
            signal.satisfiedBeats.push_back(*beat);
    }
    for (const auto &[raw, update] : dto.beatSatisfactionUpdates) {
        // The beat is both the map key and a member of the entry. The names inside partial are
        // passed on without being checked against an enum.
        if (const std::optional<BeatID> beat = enumFromRaw<BeatID>(raw))
            signal.beatSatisfactionUpdates[*beat] = {*beat, update.satisfied, update.distinctiveness, update.partial};
    }
    for (const ContradictionDTO &contradiction : dto.contradictions) {
        // An unknown axis drops the whole contradiction, its signal text included.
        if (const auto axis = enumFromRaw<Contradiction::Axis>(contradiction.axis))
            signal.contradictions.push_back({*axis, contradiction.signal});
    }
    signal.insufficiencyReason = dto.insufficiencyReason;
    signal.confidenceLevel = dto.confidenceLevel;
    signal.materialShape = dto.materialShape;
    if (dto.proposalResolution)
        signal.proposalResolution = mapResolution(*dto.proposalResolution);
    if (dto.deepeningPrompt) {
        // A prompt of white space alone is treated as no prompt, so a prompt that is set has
        // visible text.
        const QString prompt = text::trimmed(*dto.deepeningPrompt);
        if (!prompt.isEmpty())
            signal.deepeningPrompt = prompt;
    }
    return signal;
}

} // namespace scrivet
