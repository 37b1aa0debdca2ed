/*
 * Wraps the three kinds of harvest in one variant and serialises it as a tagged case. The
 * variant's active alternative is the single source of both the JSON tag and the mode, so the two
 * cannot disagree. Bytes go through encode and decode, which report failure as an empty optional.
 */
#include "model/discovery/DiscoveryHarvest.h"

#include "model/JsonForms.h"

namespace scrivet {

namespace {

// Each name serves as JSON key and as Mode raw string, so changing one affects stored data and
// mode() alike. A new alternative in the variant needs an overload here to compile.
struct CaseName {
    QString operator()(const NarrativeHarvest &) const { return QStringLiteral("narrative"); }
    QString operator()(const AnalyticalHarvest &) const { return QStringLiteral("analytical"); }
    QString operator()(const TransactionalHarvest &) const { return QStringLiteral("transactional"); }
};

} // namespace

Mode DiscoveryHarvest::mode() const
{
    // The dereference relies on every name in CaseName being a raw string of Mode.
    return *enumFromRaw<Mode>(std::visit(CaseName{}, kind));
}

std::optional<SurpriseThread> DiscoveryHarvest::topSurpriseThread() const
{
    // The explicit return type makes the visitor yield a reference to the harvest's own list
    // instead of a copy.
    const auto &threads =
        std::visit([](const auto &h) -> const std::vector<SurpriseThread> & { return h.surpriseThreads; }, kind);
    std::optional<SurpriseThread> top;
    for (const SurpriseThread &thread : threads) {
        // Strictly greater keeps the earliest on a tie: scores 2, 5, 5 give the second thread. An
        // empty list gives none.
        if (!top || thread.score > top->score)
            top = thread;
    }
    return top;
}

Json DiscoveryHarvest::toJson() const
{
    const QString name = std::visit(CaseName{}, kind);
    const Json payload = std::visit([](const auto &h) { return h.toJson(); }, kind);
    return json::taggedCase(name, {{QStringLiteral("_0"), payload}});
}

DiscoveryHarvest DiscoveryHarvest::fromJson(const QJsonValue &value)
{
    // These names must match CaseName, or a written harvest could not be read back.
    const json::TaggedCase tagged = json::asKnownCase(value, {u"narrative", u"analytical", u"transactional"});
    const QJsonValue harvest = json::required(tagged.payload, QStringLiteral("_0"));
    if (tagged.name == u"narrative")
        return {NarrativeHarvest::fromJson(harvest)};
    if (tagged.name == u"analytical")
        return {AnalyticalHarvest::fromJson(harvest)};
    // Reached for transactional, the one listed name left after the two tests above.
    return {TransactionalHarvest::fromJson(harvest)};
}

std::optional<QByteArray> DiscoveryHarvest::encode() const
{
    return json::tryEncode(*this);
}

std::optional<DiscoveryHarvest> DiscoveryHarvest::decode(const QByteArray &bytes)
{
    return json::tryDecode<DiscoveryHarvest>(bytes, fromJson);
}

} // namespace scrivet
