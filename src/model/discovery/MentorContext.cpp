/*
 * Keeps a project's mentor memory as JSON in record fields and gives typed access to it. Getters
 * decode on each call and fall back to empty or none when the bytes do not decode. Setters share
 * one guard: before overwriting bytes that do not decode, they call keepUndecodableJson and give
 * up if it fails. The decode helpers serve getter and guard alike, so what a getter cannot read is
 * what a setter tries to keep.
 */
#include "model/discovery/MentorContext.h"

#include "core/JsonRead.h"
#include "core/Uuid.h"
#include "model/JsonForms.h"
#include "model/UndecodableJson.h"

namespace scrivet {

namespace {

// One bad element fails the whole list; there is no partial result.
std::optional<std::vector<RuledOutHypothesis>> decodeRuledOut(const QByteArray &bytes)
{
    return json::tryDecode<std::vector<RuledOutHypothesis>>(
        bytes, [](const QJsonValue &v) { return json::arrayOf<RuledOutHypothesis>(v, RuledOutHypothesis::fromJson); });
}

std::optional<PendingProposal> decodeProposal(const QByteArray &bytes)
{
    return json::tryDecode<PendingProposal>(bytes, PendingProposal::fromJson);
}

// The schema default "{}" of the beat map holds nothing worth keeping.
bool beatMapWorthKeeping(const QByteArray &bytes)
{
    // The exception is needed because "{}" is an object and so fails to decode as a beat map.
    // Without it, the first write to a fresh context would try to keep the default as if it were
    // lost data.
    return bytes != "{}" && !beatMap::decodes(bytes);
}

} // namespace

MentorContext::MentorContext() = default;

// Fields not loaded here hold their member defaults: "{}" for the beat map, "[]" for the ruled-out
// list, false for modeRoutingPending, and none for the optional ones.
MentorContext::MentorContext(Project *project, const Clock &clock) : store::Record(newUuid())
{
    recentTurnsJSON.load(QByteArrayLiteral("[]"));
    durableFactsJSON.load(QByteArrayLiteral("[]"));
    version.load(0);
    updatedAt.load(clock.now());
    this->project.set(project);
}

const store::Entity &MentorContext::staticEntity()
{
    // Each name must stay paired with its own field. Three fields, the ones with a non-optional
    // default in the class, also carry the schemaDefault marker.
    static const store::Entity entity =
        store::EntityBuilder<MentorContext>(QStringLiteral("MentorContext"))
            .field("recentTurnsJSON", &MentorContext::recentTurnsJSON)
            .field("durableFactsJSON", &MentorContext::durableFactsJSON)
            .field("registerBaseline", &MentorContext::registerBaseline)
            .field("version", &MentorContext::version)
            .field("updatedAt", &MentorContext::updatedAt)
            .ownedBy("project", &MentorContext::project)
            .field("beatSatisfactionMapJSON", &MentorContext::beatSatisfactionMapJSON, store::schemaDefault)
            .field("currentFocusRaw", &MentorContext::currentFocusRaw)
            .field("pendingProposalJSON", &MentorContext::pendingProposalJSON)
            .field("ruledOutHypothesesJSON", &MentorContext::ruledOutHypothesesJSON, store::schemaDefault)
            .field("modeRoutingPending", &MentorContext::modeRoutingPending, store::schemaDefault)
            .field("voiceFingerprintJSON", &MentorContext::voiceFingerprintJSON)
            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(MentorContext)

BeatMap MentorContext::beatSatisfactionMap() const
{
    return beatMap::read(beatSatisfactionMapJSON());
}

void MentorContext::setBeatSatisfactionMap(const BeatMap &map)
{
    // The order matters: && calls keepUndecodableJson just when there is something to keep, and
    // the return leaves the old bytes in place if that fails. The caller gets no sign that the map
    // was not stored.
    if (beatMapWorthKeeping(beatSatisfactionMapJSON()) &&
        !keepUndecodableJson(*this, "beatSatisfactionMapJSON", beatSatisfactionMapJSON()))
        return;
    beatSatisfactionMapJSON.set(beatMap::write(map));
}

std::optional<PendingProposal> MentorContext::pendingProposal() const
{
    const auto &bytes = pendingProposalJSON();
    return bytes ? decodeProposal(*bytes) : std::nullopt;
}

void MentorContext::setPendingProposal(const std::optional<PendingProposal> &proposal)
{
    const auto &stored = pendingProposalJSON();
    // An absent proposal skips the guard, since there are no bytes to keep.
    if (stored && !decodeProposal(*stored) && !keepUndecodableJson(*this, "pendingProposalJSON", *stored))
        return;
    // Passing none clears the field, and a proposal that fails to encode also leaves it empty.
    pendingProposalJSON.set(proposal ? json::tryEncode(*proposal) : std::nullopt);
}

std::vector<RuledOutHypothesis> MentorContext::ruledOutHypotheses() const
{
    return decodeRuledOut(ruledOutHypothesesJSON()).value_or(std::vector<RuledOutHypothesis>{});
}

void MentorContext::setRuledOutHypotheses(const std::vector<RuledOutHypothesis> &hypotheses)
{
    // An empty list "[]" decodes to an engaged optional, so it passes straight to the write.
    if (!decodeRuledOut(ruledOutHypothesesJSON()) &&
        !keepUndecodableJson(*this, "ruledOutHypothesesJSON", ruledOutHypothesesJSON()))
        return;
    // Strings and whole numbers only: the encoding cannot fail.
    ruledOutHypothesesJSON.set(writeJson(json::objectArray(hypotheses)));
}

std::optional<BeatID> MentorContext::currentFocus() const
{
    const auto &raw = currentFocusRaw();
    // Two ways to have no focus: no string is stored, or enumFromRaw finds no beat for it.
    return raw ? enumFromRaw<BeatID>(*raw) : std::nullopt;
}

qint64 MentorContext::durableFactCount() const
{
    // Decodes the whole array to count it, so a single element that is not a string makes the
    // count zero.
    const auto facts = json::tryDecode<QStringList>(durableFactsJSON(), json::asStringArray);
    return facts ? facts->size() : 0;
}

} // namespace scrivet
