/*
 * Carries the quality verdict on a turn across JSON in both directions. The signal hands each
 * nested part to that part's own converter and handles plain strings, numbers and enum names
 * itself. Routing is a tagged case like the proposal answer, written by a visitor and read by
 * matching the case name. Writer and reader spell out their keys separately, so a key has to
 * change in both.
 */
#include "model/discovery/QualitySignal.h"

#include "model/JsonForms.h"

namespace scrivet {

namespace {

using Routing = QualitySignal::Routing;

// Has one overload for each alternative of Routing::next; std::visit will not compile if a new
// alternative lacks one.
struct RoutingWriter {
    Json operator()(const Routing::Probe &probe) const
    {
        // The beat sits under "_0" rather than a descriptive key, and Routing::fromJson looks for
        // exactly that.
        return json::taggedCase(QStringLiteral("probe"), {{QStringLiteral("_0"), Json(rawValue(probe.beat))}});
    }
    Json operator()(const Routing::Reclassify &reclassify) const
    {
        return json::taggedCase(QStringLiteral("reclassify"), {{QStringLiteral("target"), reclassify.target.toJson()}});
    }
    Json operator()(const Routing::Proceed &) const { return json::taggedCase(QStringLiteral("proceed")); }
};

} // namespace

Json Routing::toJson() const
{
    return std::visit(RoutingWriter{}, next);
}

Routing Routing::fromJson(const QJsonValue &value)
{
    // Only these names are accepted as cases, which lets the last return below treat whatever is
    // left as proceed.
    const json::TaggedCase tagged = json::asKnownCase(value, {u"probe", u"reclassify", u"proceed"});
    if (tagged.name == u"probe")
        return {Probe{json::requireEnum<BeatID>(tagged.payload, QStringLiteral("_0"))}};
    if (tagged.name == u"reclassify")
        return {Reclassify{ReclassificationTarget::fromJson(json::required(tagged.payload, QStringLiteral("target")))}};
    return {Proceed{}};
}

Json QualitySignal::toJson() const
{
    // Beats keep the order of the vector, and a beat listed twice is written twice.
    Json::Array beats;
    for (BeatID beat : satisfiedBeats)
        beats.emplace_back(rawValue(beat));
    Json::Array contradictionItems;
    for (const Contradiction &c : contradictions)
        contradictionItems.push_back(c.toJson());

    // These four keys are written even when their lists are empty, because fromJson requires them.
    Json object = Json::object({
        {QStringLiteral("routing"), routing.toJson()},
        {QStringLiteral("satisfiedBeats"), Json::array(std::move(beats))},
        {QStringLiteral("beatSatisfactionUpdates"), beatMap::toJson(beatSatisfactionUpdates)},
        {QStringLiteral("contradictions"), Json::array(std::move(contradictionItems))},
    });
    object.insertIfPresent(QStringLiteral("insufficiencyReason"), insufficiencyReason);
    object.insert(QStringLiteral("confidenceLevel"), Json(confidenceLevel));
    object.insert(QStringLiteral("materialShape"), json::stringArray(materialShape));
    // Tests whether there is an answer, not which one: a rejection is still written, while no
    // answer leaves the key out.
    if (proposalResolution)
        object.insert(QStringLiteral("proposalResolution"), proposalResolution->toJson());
    object.insertIfPresent(QStringLiteral("deepeningPrompt"), deepeningPrompt);
    return object;
}

QualitySignal QualitySignal::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    // Starts from the defaults, where routing is Proceed as the variant's first alternative; the
    // required read that follows replaces it, so a missing routing is never taken for proceed.
    QualitySignal s;
    s.routing = Routing::fromJson(json::required(o, QStringLiteral("routing")));
    s.satisfiedBeats = json::arrayOf<BeatID>(json::required(o, QStringLiteral("satisfiedBeats")), json::asEnum<BeatID>);
    s.beatSatisfactionUpdates = beatMap::fromJson(json::required(o, QStringLiteral("beatSatisfactionUpdates")));
    s.contradictions =
        json::arrayOf<Contradiction>(json::required(o, QStringLiteral("contradictions")), Contradiction::fromJson);
    s.insufficiencyReason = json::optionalString(o, QStringLiteral("insufficiencyReason"));
    s.confidenceLevel = json::requireDouble(o, QStringLiteral("confidenceLevel"));
    s.materialShape = json::asStringArray(json::required(o, QStringLiteral("materialShape")));
    // An absent answer stays none, but one that is present must parse as a known case.
    s.proposalResolution =
        json::maybe<ProposalResolution>(o, QStringLiteral("proposalResolution"), ProposalResolution::fromJson);
    s.deepeningPrompt = json::optionalString(o, QStringLiteral("deepeningPrompt"));
    return s;
}

} // namespace scrivet
