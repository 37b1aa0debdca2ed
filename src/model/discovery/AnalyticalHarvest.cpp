/*
 * Converts an analytical harvest to and from a JSON object. Both directions handle the fields
 * particular to this kind of piece themselves, then hand the same object and harvest to a pair of
 * closing helpers. A key changed on one side must be changed on the other, or stored harvests will
 * not read back.
 */
#include "model/discovery/AnalyticalHarvest.h"

#include "model/JsonForms.h"
#include "model/discovery/HarvestClosing_p.h"

namespace scrivet {

Json AnalyticalHarvest::toJson() const
{
    Json o = Json::object({{QStringLiteral("claimText"), Json(claimText)}});
    o.insertIfPresent(QStringLiteral("claimSubtype"), claimSubtype);
    // Written even when the list is empty, because fromJson requires the key.
    o.insert(QStringLiteral("evidenceItems"), json::objectArray(evidenceItems));
    o.insertIfPresent(QStringLiteral("counterPosition"), counterPosition);
    o.insertIfPresent(QStringLiteral("selfTension"), selfTension);
    o.insert(QStringLiteral("distinctiveAngle"), Json(distinctiveAngle));
    o.insert(QStringLiteral("readerStakes"), Json(readerStakes));
    o.insertIfPresent(QStringLiteral("promptAnchor"), promptAnchor);
    detail::insertHarvestClosing(o, *this);
    return o;
}

AnalyticalHarvest AnalyticalHarvest::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    AnalyticalHarvest h;
    h.claimText = json::requireString(o, QStringLiteral("claimText"));
    h.claimSubtype = json::optionalString(o, QStringLiteral("claimSubtype"));
    h.evidenceItems =
        json::arrayOf<EvidenceItem>(json::required(o, QStringLiteral("evidenceItems")), EvidenceItem::fromJson);
    // Either of these two may be absent, and nothing here checks that one of them is present.
    h.counterPosition = json::optionalString(o, QStringLiteral("counterPosition"));
    h.selfTension = json::optionalString(o, QStringLiteral("selfTension"));
    h.distinctiveAngle = json::requireString(o, QStringLiteral("distinctiveAngle"));
    h.readerStakes = json::requireString(o, QStringLiteral("readerStakes"));
    h.promptAnchor = json::optionalString(o, QStringLiteral("promptAnchor"));
    detail::readHarvestClosing(o, h);
    return h;
}

} // namespace scrivet
