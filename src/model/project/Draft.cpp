/*
 * Maps one saved version of a text to its store record and turns its raw text columns into typed
 * values. A raw string that names no enum case reads as no value instead of failing. The visited
 * phases are stored as one JSON array, so adding a phase decodes, extends and rewrites the whole
 * set.
 */
#include "model/project/Draft.h"

#include "core/JsonRead.h"
#include "core/Uuid.h"
#include "model/UndecodableJson.h"

namespace scrivet {

Draft::Draft() = default;

Draft::Draft(DraftKind kind, QString body, qint64 version, const Clock &clock) : store::Record(newUuid())
{
    // `this->` is needed because the parameters hide the fields of the same names.
    this->kind.load(rawValue(kind));
    this->body.load(std::move(body));
    this->version.load(version);
    // One clock reading serves both fields, so a new draft starts with createdAt equal to
    // updatedAt.
    const QDateTime now = clock.now();
    createdAt.load(now);
    updatedAt.load(now);
}

const store::Entity &Draft::staticEntity()
{
    static const store::Entity entity = store::EntityBuilder<Draft>(QStringLiteral("Draft"))
                                            .field("kind", &Draft::kind)
                                            .field("body", &Draft::body)
                                            .field("version", &Draft::version)
                                            .field("createdAt", &Draft::createdAt)
                                            .field("updatedAt", &Draft::updatedAt)
                                            .field("promptID", &Draft::promptID)
                                            .field("registerBaseline", &Draft::registerBaseline)
                                            .field("deletedAt", &Draft::deletedAt)
                                            .field("changeSummary", &Draft::changeSummary)
                                            .field("notInMyVoice", &Draft::notInMyVoice, store::schemaDefault)
                                            .field("mintTriggerRaw", &Draft::mintTriggerRaw)
                                            .field("parentVersion", &Draft::parentVersion)
                                            .field("visitedPhasesRaw", &Draft::visitedPhasesRaw)
                                            .field("finalizedAt", &Draft::finalizedAt)
                                            .ownedBy("project", &Draft::project)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(Draft)

std::optional<DraftKind> Draft::draftKind() const
{
    return enumFromRaw<DraftKind>(kind());
}

std::optional<MintTrigger> Draft::mintTrigger() const
{
    const auto &raw = mintTriggerRaw();
    return raw ? enumFromRaw<MintTrigger>(*raw) : std::nullopt;
}

QString Draft::versionDescription() const
{
    // A known trigger wins over the number: version 1 with markedFinal reads "Made final.". Absent
    // or unknown trigger text falls through to the version test.
    if (const auto trigger = mintTrigger())
        return description(*trigger);
    return version() == 1 ? QStringLiteral("Initial draft.") : QStringLiteral("Snapshot taken.");
}

namespace {

// Tells undecodable text from a valid but empty array, which decodeVisitedPhases both turns into
// the empty set. Only the JSON shape counts here, so an unknown phase name still passes.
bool isArrayOfStrings(const QString &text)
{
    return json::tryDecode<std::vector<QString>>(
               text.toUtf8(), [](const QJsonValue &value) { return json::arrayOf<QString>(value, json::asString); })
        .has_value();
}

} // namespace

void Draft::markPhaseVisited(Phase phase)
{
    const auto &stored = visitedPhasesRaw();
    std::set<Phase> phases = decodeVisitedPhases(stored);
    if (!phases.insert(phase).second)
        return;
    // The old text is about to be replaced, so text that does not decode must first be kept; if
    // that fails, the phase is not recorded and the stored text stays as it was.
    if (stored && !isArrayOfStrings(*stored) && !keepUndecodableJson(*this, "visitedPhasesRaw", stored->toUtf8()))
        return;
    visitedPhasesRaw.set(encodeVisitedPhases(phases));
}

std::set<Phase> Draft::decodeVisitedPhases(const std::optional<QString> &raw)
{
    if (!raw)
        return {};
    const auto strings = json::tryDecode<std::vector<QString>>(
        raw->toUtf8(), [](const QJsonValue &value) { return json::arrayOf<QString>(value, json::asString); });
    std::set<Phase> phases;
    // A failed decode loops over nothing. From ["assembly","x"] only assembly is taken.
    for (const QString &s : strings.value_or(std::vector<QString>{})) {
        if (const auto phase = enumFromRaw<Phase>(s))
            phases.insert(*phase);
    }
    return phases;
}

std::optional<QString> Draft::encodeVisitedPhases(const std::set<Phase> &phases)
{
    // No phases are stored as an absent value, not as "[]"; decodeVisitedPhases reads absence back
    // as the empty set.
    if (phases.empty())
        return std::nullopt;
    return QString::fromUtf8(writeJson(json::rawSetArray(phases)));
}

} // namespace scrivet
