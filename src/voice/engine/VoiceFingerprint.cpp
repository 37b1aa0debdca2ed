/*
 * Converts a fingerprint to JSON and back. toJson() and fromJson() must agree on the six key
 * names, so a field that is added or renamed has to change in both.
 */
#include "voice/engine/VoiceFingerprint.h"

#include "core/JsonRead.h"

namespace scrivet {

Json VoiceFingerprint::toJson() const
{
    return Json::object({
        {QStringLiteral("schemaVersion"), schemaVersion},
        {QStringLiteral("compositeMean"), compositeMean},
        {QStringLiteral("compositeStdDev"), compositeStdDev},
        {QStringLiteral("sampleContentWordCount"), sampleContentWordCount},
        {QStringLiteral("sourceCount"), sourceCount},
        {QStringLiteral("crossProjectSourceCount"), crossProjectSourceCount},
    });
}

QByteArray VoiceFingerprint::encoded() const
{
    return writeJson(toJson());
}

VoiceFingerprint VoiceFingerprint::fromJson(const QJsonValue &value)
{
    const QJsonObject object = json::asObject(value);
    // The braces fill the struct by position, so these reads must follow the order in which the
    // fields are declared. Several neighbours share a type, and swapping two of them would still
    // compile.
    return {
        json::requireInteger(object, QStringLiteral("schemaVersion")),
        json::requireDouble(object, QStringLiteral("compositeMean")),
        json::requireDouble(object, QStringLiteral("compositeStdDev")),
        json::requireInteger(object, QStringLiteral("sampleContentWordCount")),
        json::requireInteger(object, QStringLiteral("sourceCount")),
        json::requireInteger(object, QStringLiteral("crossProjectSourceCount")),
    };
}

} // namespace scrivet
