/*
 * Maps the written portrait to and from JSON. Writing nests outward: the signature moves and the
 * brief build their own objects, and the portrait's toJson places them under its keys. Reading
 * mirrors this with the same key strings, so a key renamed on one side only would make stored
 * portraits unreadable. The fromJson functions return plain values; decode wraps them in
 * json::tryDecode, which is where a failed read becomes an empty optional.
 */
#include "model/voice/VoicePortraitReading.h"

#include "core/JsonRead.h"
#include "model/JsonForms.h"

namespace scrivet {

namespace {

// Reads a list that must be present: an empty array is a valid list, but leaving the key out is
// not the same as having no entries.
QStringList strings(const QJsonObject &o, const QString &key)
{
    return json::asStringArray(json::required(o, key));
}

} // namespace

Json VoicePortraitReading::SignatureMove::toJson() const
{
    return Json::object({
        {QStringLiteral("name"), Json(name)},
        {QStringLiteral("description"), Json(description)},
        {QStringLiteral("example"), Json(example)},
    });
}

VoicePortraitReading::SignatureMove VoicePortraitReading::SignatureMove::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    // Filled by position, so the order must follow the struct's declaration. All three are
    // strings, and a swapped pair would still compile.
    return SignatureMove{json::requireString(o, QStringLiteral("name")),
                         json::requireString(o, QStringLiteral("description")),
                         json::requireString(o, QStringLiteral("example"))};
}

Json VoicePortraitReading::ModeNotes::toJson() const
{
    return Json::object({{QStringLiteral("mode"), Json(mode)}, {QStringLiteral("notes"), Json(notes)}});
}

VoicePortraitReading::ModeNotes VoicePortraitReading::ModeNotes::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    // The mode stays a plain string and is not checked against the Mode enum, so an unfamiliar
    // name survives a round trip.
    return ModeNotes{json::requireString(o, QStringLiteral("mode")), json::requireString(o, QStringLiteral("notes"))};
}

Json VoicePortraitReading::Brief::toJson() const
{
    // Empty strings and lists are written too, since reading asks for each of these keys.
    return Json::object({
        {QStringLiteral("summary"), Json(summary)},
        {QStringLiteral("diction"), Json(diction)},
        {QStringLiteral("rhythm"), Json(rhythm)},
        {QStringLiteral("figurative"), Json(figurative)},
        {QStringLiteral("stance"), Json(stance)},
        {QStringLiteral("address"), Json(address)},
        {QStringLiteral("dos"), json::stringArray(dos)},
        {QStringLiteral("donts"), json::stringArray(donts)},
        {QStringLiteral("byMode"), json::objectArray(byMode)},
        {QStringLiteral("exemplars"), json::stringArray(exemplars)},
    });
}

VoicePortraitReading::Brief VoicePortraitReading::Brief::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    // Assigned by name, unlike the smaller structs, so reordering the ten fields cannot mix them
    // up.
    Brief b;
    b.summary = json::requireString(o, QStringLiteral("summary"));
    b.diction = json::requireString(o, QStringLiteral("diction"));
    b.rhythm = json::requireString(o, QStringLiteral("rhythm"));
    b.figurative = json::requireString(o, QStringLiteral("figurative"));
    b.stance = json::requireString(o, QStringLiteral("stance"));
    b.address = json::requireString(o, QStringLiteral("address"));
    b.dos = strings(o, QStringLiteral("dos"));
    b.donts = strings(o, QStringLiteral("donts"));
    // Each element goes through ModeNotes::fromJson, so `mode` and `notes` are required inside
    // every entry as well as `byMode` itself.
    b.byMode = json::arrayOf<ModeNotes>(json::required(o, QStringLiteral("byMode")), ModeNotes::fromJson);
    b.exemplars = strings(o, QStringLiteral("exemplars"));
    return b;
}

Json VoicePortraitReading::toJson() const
{
    // The date goes out as a number through json::dateNumber, and json::requireDate has to read
    // that same form back.
    return Json::object({
        {QStringLiteral("schemaVersion"), Json(schemaVersion)},
        {QStringLiteral("generatedAt"), json::dateNumber(generatedAt)},
        {QStringLiteral("materialFingerprint"), Json(materialFingerprint)},
        {QStringLiteral("headline"), Json(headline)},
        {QStringLiteral("portrait"), json::stringArray(portrait)},
        {QStringLiteral("signatureMoves"), json::objectArray(signatureMoves)},
        {QStringLiteral("avoids"), json::stringArray(avoids)},
        {QStringLiteral("reach"), Json(reach)},
        {QStringLiteral("brief"), brief.toJson()},
    });
}

VoicePortraitReading VoicePortraitReading::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    VoicePortraitReading r;
    // Taken as stored and not compared with the default of 1: a portrait holding 2 is read with 2
    // and written back with 2. A new version that adds a required key would therefore need its own
    // handling here for older portraits.
    r.schemaVersion = json::requireInteger(o, QStringLiteral("schemaVersion"));
    r.generatedAt = json::requireDate(o, QStringLiteral("generatedAt"));
    r.materialFingerprint = json::requireString(o, QStringLiteral("materialFingerprint"));
    r.headline = json::requireString(o, QStringLiteral("headline"));
    r.portrait = strings(o, QStringLiteral("portrait"));
    r.signatureMoves =
        json::arrayOf<SignatureMove>(json::required(o, QStringLiteral("signatureMoves")), SignatureMove::fromJson);
    r.avoids = strings(o, QStringLiteral("avoids"));
    r.reach = json::requireString(o, QStringLiteral("reach"));
    // The brief is not optional: a portrait without one does not decode, even when all its other
    // keys are there.
    r.brief = Brief::fromJson(json::required(o, QStringLiteral("brief")));
    return r;
}

// Gives the whole portrait or nothing; a partly filled one is not returned.
std::optional<VoicePortraitReading> VoicePortraitReading::decode(const QByteArray &bytes)
{
    return json::tryDecode<VoicePortraitReading>(bytes, fromJson);
}

std::optional<QByteArray> VoicePortraitReading::encode() const
{
    return json::tryEncode(*this);
}

} // namespace scrivet
