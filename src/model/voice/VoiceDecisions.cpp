/*
 * Turns the Voice Lab's saved decisions into JSON and back, builds the keys that verdict overrides
 * are stored under, and gathers the notes from blind tests. Each nested type has a toJson and a
 * fromJson that must agree on key names and on which keys may be absent; the top-level pair calls
 * them for its parts. Reading has two grades of failure: a bad value in some parts throws
 * JsonError and fails the whole read, while the sitting, pending finding, last-learned record and
 * blind tests fall back to empty on their own. Which grade a part gets is decided in
 * VoiceDecisions::fromJson, not in the part's own reader.
 */
#include "model/voice/VoiceDecisions.h"

#include "core/JsonRead.h"
#include "core/Text.h"
#include "core/Uuid.h"
#include "model/JsonForms.h"

namespace scrivet {

namespace {

using Sitting = VoiceDecisions::SittingProgress;
using PairAnswer = Sitting::PairAnswer;

// A key that falls back on its own: missing, null or undecodable is none.
template <typename T, typename Read>
std::optional<T> tolerant(const QJsonObject &object, const QString &key, Read read)
{
    // The guard covers everything the reader does, so one bad field deep inside the value discards
    // the whole value, not just that field. Only JsonError is absorbed; other exceptions pass
    // through.
    try {
        return json::maybe<T>(object, key, read);
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

// With no mode the key is left out instead of being written as null, which matches the
// optionalEnum read in GapState and MirrorFinding.
void insertMode(Json &object, const std::optional<Mode> &mode)
{
    if (mode)
        object.insert(QStringLiteral("mode"), Json(rawValue(*mode)));
}

// A key that keeps its default when missing or null and fails when bad.
template <typename T, typename Read>
void readInto(T &field, const QJsonObject &object, const QString &key, Read read)
{
    // The field is assigned only after the read has succeeded, so a throwing reader leaves the
    // default in place while the error goes on to the caller.
    if (auto value = json::maybe<T>(object, key, read))
        field = std::move(*value);
}

// An answer that can't be read throws out of the loop, so no partial map is returned.
// SittingProgress::fromJson lets that error through, and the tolerant read above it then replaces
// the entire sitting with a fresh one.
std::map<QString, PairAnswer> asPairAnswers(const QJsonValue &value)
{
    std::map<QString, PairAnswer> answers;
    const QJsonObject object = json::asObject(value);
    for (auto it = object.begin(); it != object.end(); ++it)
        answers.emplace(it.key(), PairAnswer::fromJson(it.value()));
    return answers;
}

// Keys are taken as they stand, without checking that they have the form verdictKey builds. Values
// must name a VoiceVerdict: "try" is read as try_, while an unknown word fails the read of the
// whole document, because verdictOverrides isn't read tolerantly.
std::map<QString, VoiceVerdict> asVerdicts(const QJsonValue &value)
{
    std::map<QString, VoiceVerdict> verdicts;
    const QJsonObject object = json::asObject(value);
    for (auto it = object.begin(); it != object.end(); ++it)
        verdicts.emplace(it.key(), json::asEnum<VoiceVerdict>(it.value()));
    return verdicts;
}

} // namespace

// GapState

Json VoiceDecisions::GapState::toJson() const
{
    Json o = Json::object({{QStringLiteral("axis"), Json(rawValue(axis))}});
    insertMode(o, mode);
    o.insert(QStringLiteral("stage"), Json(rawValue(stage)));
    o.insert(QStringLiteral("confirmed"), Json(confirmed));
    o.insert(QStringLiteral("updatedAt"), json::dateNumber(updatedAt));
    return o;
}

// Only the mode may be absent. The active gap is read without a fallback, so an error here reaches
// the top and fails the whole document.
VoiceDecisions::GapState VoiceDecisions::GapState::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    // The values are positional, so their order has to follow the member order of GapState.
    return GapState{
        json::requireEnum<VoiceAxis>(o, QStringLiteral("axis")), json::optionalEnum<Mode>(o, QStringLiteral("mode")),
        json::requireEnum<Stage>(o, QStringLiteral("stage")), json::requireBool(o, QStringLiteral("confirmed")),
        json::requireDate(o, QStringLiteral("updatedAt"))};
}

// PairAnswer

Json PairAnswer::toJson() const
{
    // Only an own answer carries text, stored as the payload entry "_0"; for the other cases just
    // the case name is written and any sentence held in the object is dropped.
    if (answer == Case::own)
        return json::taggedCase(QStringLiteral("own"), {{QStringLiteral("_0"), Json(sentence)}});
    return json::taggedCase(rawValue(answer));
}

PairAnswer PairAnswer::fromJson(const QJsonValue &value)
{
    // The optional from enumFromRaw is dereferenced unchecked, which relies on this list holding
    // only raw values of Case. A new case has to be added here too before it can be read back.
    const json::TaggedCase tagged = json::asKnownCase(value, {u"left", u"right", u"neither", u"pass", u"own"});
    const Case answer = *enumFromRaw<Case>(tagged.name);
    if (answer == Case::own)
        return own(json::requireString(tagged.payload, QStringLiteral("_0")));
    // The other four cases come back with an empty sentence.
    return PairAnswer{answer, {}};
}

// SittingProgress

Json Sitting::toJson() const
{
    Json::Object answers;
    for (const auto &[id, answer] : pairAnswers)
        answers.emplace_back(id, answer.toJson());
    Json o = Json::object({
        {QStringLiteral("pairAnswers"), Json::object(std::move(answers))},
        {QStringLiteral("reserveQueue"), json::stringArray(reserveQueue)},
        {QStringLiteral("paragraphs"), json::stringMapObject(paragraphs)},
        {QStringLiteral("paragraphsPassed"), Json(paragraphsPassed)},
    });
    // Optional texts are written only when set, so an absent key means the writer has none,
    // whereas the matching passed flag is always written.
    o.insertIfPresent(QStringLiteral("smallPage"), smallPage);
    o.insert(QStringLiteral("smallPagePassed"), Json(smallPagePassed));
    o.insertIfPresent(QStringLiteral("paragraph"), paragraph);
    o.insert(QStringLiteral("paragraphPassed"), Json(paragraphPassed));
    o.insert(QStringLiteral("pages"), json::stringMapObject(pages));
    o.insert(QStringLiteral("pagesPassed"), json::stringSetArray(pagesPassed));
    o.insert(QStringLiteral("refusalsDone"), Json(refusalsDone));
    if (finishedAt)
        o.insert(QStringLiteral("finishedAt"), json::dateNumber(*finishedAt));
    return o;
}

// No key is required: an empty object gives a default sitting, so a file that lacks some of these
// fields still loads. A present value of the wrong kind still throws, and the caller then drops
// the sitting as a whole.
Sitting Sitting::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    Sitting s;
    readInto(s.pairAnswers, o, QStringLiteral("pairAnswers"), asPairAnswers);
    readInto(s.reserveQueue, o, QStringLiteral("reserveQueue"), json::asStringArray);
    readInto(s.paragraphs, o, QStringLiteral("paragraphs"), json::asStringMap);
    readInto(s.paragraphsPassed, o, QStringLiteral("paragraphsPassed"), json::asBool);
    s.smallPage = json::optionalString(o, QStringLiteral("smallPage"));
    readInto(s.smallPagePassed, o, QStringLiteral("smallPagePassed"), json::asBool);
    s.paragraph = json::optionalString(o, QStringLiteral("paragraph"));
    readInto(s.paragraphPassed, o, QStringLiteral("paragraphPassed"), json::asBool);
    readInto(s.pages, o, QStringLiteral("pages"), json::asStringMap);
    readInto(s.pagesPassed, o, QStringLiteral("pagesPassed"), json::asStringSet);
    readInto(s.refusalsDone, o, QStringLiteral("refusalsDone"), json::asBool);
    s.finishedAt = json::optionalDate(o, QStringLiteral("finishedAt"));
    return s;
}

// JustifiedNote, LearnedFrom, AdmiredPassage, BlindTest

Json VoiceDecisions::JustifiedNote::toJson() const
{
    return Json::object({{QStringLiteral("sentence"), Json(sentence)}, {QStringLiteral("reason"), Json(reason)}});
}

// Both texts must be present. These notes are read as part of a MirrorFinding, so an error in one
// note rejects the finding that holds it.
VoiceDecisions::JustifiedNote VoiceDecisions::JustifiedNote::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    return JustifiedNote{json::requireString(o, QStringLiteral("sentence")),
                         json::requireString(o, QStringLiteral("reason"))};
}

Json VoiceDecisions::LearnedFrom::toJson() const
{
    return Json::object(
        {{QStringLiteral("title"), Json(title)}, {QStringLiteral("draftDate"), json::dateNumber(draftDate)}});
}

VoiceDecisions::LearnedFrom VoiceDecisions::LearnedFrom::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    return LearnedFrom{json::requireString(o, QStringLiteral("title")),
                       json::requireDate(o, QStringLiteral("draftDate"))};
}

Json VoiceDecisions::AdmiredPassage::toJson() const
{
    return Json::object({
        {QStringLiteral("id"), Json(uuidText(id))},
        {QStringLiteral("text"), Json(text)},
        {QStringLiteral("author"), Json(author)},
        {QStringLiteral("addedAt"), json::dateNumber(addedAt)},
    });
}

// All four fields are required, and the admired list is read without a fallback, so an error from
// a passage fails the whole document instead of quietly losing the writer's collection.
VoiceDecisions::AdmiredPassage VoiceDecisions::AdmiredPassage::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    return AdmiredPassage{json::requireUuid(o, QStringLiteral("id")), json::requireString(o, QStringLiteral("text")),
                          json::requireString(o, QStringLiteral("author")),
                          json::requireDate(o, QStringLiteral("addedAt"))};
}

Json VoiceDecisions::BlindTest::toJson() const
{
    Json o = Json::object({
        {QStringLiteral("sourceID"), Json(sourceID)},
        {QStringLiteral("date"), json::dateNumber(date)},
        {QStringLiteral("spotted"), Json(spotted)},
    });
    o.insertIfPresent(QStringLiteral("gaveAway"), gaveAway);
    return o;
}

// What gave the passage away is optional; the other three fields are required.
VoiceDecisions::BlindTest VoiceDecisions::BlindTest::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    return BlindTest{json::requireString(o, QStringLiteral("sourceID")), json::requireDate(o, QStringLiteral("date")),
                     json::requireBool(o, QStringLiteral("spotted")),
                     json::optionalString(o, QStringLiteral("gaveAway"))};
}

// MirrorFinding

Json VoiceDecisions::MirrorFinding::toJson() const
{
    // The keys left out when unset are mode, wrote, chose and sampleID, the same four that
    // fromJson reads as optional.
    Json o = Json::object({
        {QStringLiteral("outcome"), Json(rawValue(outcome))},
        {QStringLiteral("axis"), Json(rawValue(axis))},
    });
    insertMode(o, mode);
    o.insert(QStringLiteral("projectID"), Json(uuidText(projectID)));
    o.insert(QStringLiteral("draftID"), Json(uuidText(draftID)));
    o.insert(QStringLiteral("draftVersion"), Json(draftVersion));
    o.insert(QStringLiteral("pieceTitle"), Json(pieceTitle));
    o.insert(QStringLiteral("draftDate"), json::dateNumber(draftDate));
    o.insertIfPresent(QStringLiteral("wrote"), wrote);
    o.insertIfPresent(QStringLiteral("chose"), chose);
    o.insert(QStringLiteral("choseIsWritersOwn"), Json(choseIsWritersOwn));
    o.insert(QStringLiteral("others"), json::stringArray(others));
    o.insert(QStringLiteral("leftAlone"), json::objectArray(leftAlone));
    if (sampleID)
        o.insert(QStringLiteral("sampleID"), Json(uuidText(*sampleID)));
    return o;
}

VoiceDecisions::MirrorFinding VoiceDecisions::MirrorFinding::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    MirrorFinding f;
    f.outcome = json::requireEnum<Outcome>(o, QStringLiteral("outcome"));
    f.axis = json::requireEnum<VoiceAxis>(o, QStringLiteral("axis"));
    f.mode = json::optionalEnum<Mode>(o, QStringLiteral("mode"));
    f.projectID = json::requireUuid(o, QStringLiteral("projectID"));
    f.draftID = json::requireUuid(o, QStringLiteral("draftID"));
    f.draftVersion = json::requireInteger(o, QStringLiteral("draftVersion"));
    f.pieceTitle = json::requireString(o, QStringLiteral("pieceTitle"));
    f.draftDate = json::requireDate(o, QStringLiteral("draftDate"));
    f.wrote = json::optionalString(o, QStringLiteral("wrote"));
    f.chose = json::optionalString(o, QStringLiteral("chose"));
    f.choseIsWritersOwn = json::requireBool(o, QStringLiteral("choseIsWritersOwn"));
    // Both lists must be present even when they have no entries, since toJson writes them in every
    // case; an empty array is valid, a missing key is not.
    f.others = json::asStringArray(json::required(o, QStringLiteral("others")));
    f.leftAlone = json::arrayOf<JustifiedNote>(json::required(o, QStringLiteral("leftAlone")), JustifiedNote::fromJson);
    f.sampleID = json::optionalUuid(o, QStringLiteral("sampleID"));
    return f;
}

// VoiceDecisions

QString VoiceDecisions::verdictKey(VoiceAxis axis, std::optional<Mode> mode)
{
    // A core axis has one verdict for all writing, so a mode passed with it is ignored and the key
    // is the bare axis name.
    if (layer(axis) != VoiceAxisLayer::register_)
        return rawValue(axis);
    // A register axis gets one key per mode plus one for no mode: if formalConversational is in
    // that layer, the key without a mode is "formalConversational|all". These strings are saved as
    // map keys, so changing the format would leave stored overrides unmatched.
    return rawValue(axis) + u'|' + (mode ? rawValue(*mode) : QStringLiteral("all"));
}

// Keeps the order of the tests and any repeated notes. Unset notes are skipped, and so are those
// with nothing left after trimming: " too tidy ", a note of spaces and an unset one give just "too
// tidy".
QStringList VoiceDecisions::blindTestGiveaways() const
{
    QStringList notes;
    for (const BlindTest &test : blindTests) {
        if (!test.gaveAway)
            continue;
        const QString note = text::trimmed(*test.gaveAway);
        if (!note.isEmpty())
            notes.append(note);
    }
    return notes;
}

Json VoiceDecisions::toJson() const
{
    Json::Object verdicts;
    for (const auto &[key, verdict] : verdictOverrides)
        verdicts.emplace_back(key, Json(rawValue(verdict)));
    Json o = Json::object({
        {QStringLiteral("schemaVersion"), Json(schemaVersion)},
        {QStringLiteral("verdictOverrides"), Json::object(std::move(verdicts))},
        {QStringLiteral("wonts"), json::stringSetArray(wonts)},
    });
    // The active gap, pending finding and last-learned record are omitted when unset; the
    // remaining keys are written even when empty or false.
    if (activeGap)
        o.insert(QStringLiteral("activeGap"), activeGap->toJson());
    o.insert(QStringLiteral("sitting"), sitting.toJson());
    o.insert(QStringLiteral("admired"), json::objectArray(admired));
    if (pendingFinding)
        o.insert(QStringLiteral("pendingFinding"), pendingFinding->toJson());
    o.insert(QStringLiteral("introDismissed"), Json(introDismissed));
    if (lastLearned)
        o.insert(QStringLiteral("lastLearned"), lastLearned->toJson());
    o.insert(QStringLiteral("modelReadSources"), json::stringSetArray(modelReadSources));
    o.insert(QStringLiteral("briefTravels"), Json(briefTravels));
    o.insert(QStringLiteral("blindTests"), json::objectArray(blindTests));
    return o;
}

// Starts from a default object and overlays what the JSON holds, so missing keys keep their
// defaults. Choosing between readInto or maybe and tolerant for a field decides whether bad data
// there costs the whole document or only that field.
VoiceDecisions VoiceDecisions::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    VoiceDecisions d;
    // The stored number is carried over as it is and toJson writes it back; no read below depends
    // on it.
    readInto(d.schemaVersion, o, QStringLiteral("schemaVersion"), json::asInteger);
    readInto(d.verdictOverrides, o, QStringLiteral("verdictOverrides"), asVerdicts);
    readInto(d.wonts, o, QStringLiteral("wonts"), json::asStringSet);
    d.activeGap = json::maybe<GapState>(o, QStringLiteral("activeGap"), GapState::fromJson);
    // A sitting that can't be read restarts from its defaults, leaving the verdicts and the rest
    // intact.
    d.sitting =
        tolerant<SittingProgress>(o, QStringLiteral("sitting"), SittingProgress::fromJson).value_or(SittingProgress{});
    readInto(d.admired, o, QStringLiteral("admired"),
             [](const QJsonValue &v) { return json::arrayOf<AdmiredPassage>(v, AdmiredPassage::fromJson); });
    d.pendingFinding = tolerant<MirrorFinding>(o, QStringLiteral("pendingFinding"), MirrorFinding::fromJson);
    readInto(d.introDismissed, o, QStringLiteral("introDismissed"), json::asBool);
    d.lastLearned = tolerant<LearnedFrom>(o, QStringLiteral("lastLearned"), LearnedFrom::fromJson);
    readInto(d.modelReadSources, o, QStringLiteral("modelReadSources"), json::asStringSet);
    readInto(d.briefTravels, o, QStringLiteral("briefTravels"), json::asBool);
    // An error while reading the list empties all of it, so blindTestGiveaways then returns
    // nothing.
    d.blindTests = tolerant<std::vector<BlindTest>>(o, QStringLiteral("blindTests"), [](const QJsonValue &v) {
                       return json::arrayOf<BlindTest>(v, BlindTest::fromJson);
                   }).value_or(std::vector<BlindTest>{});
    return d;
}

// Hands fromJson to the shared decoder, so callers deal with an optional instead of the JsonError
// that the strict fields throw.
std::optional<VoiceDecisions> VoiceDecisions::decode(const QByteArray &bytes)
{
    return json::tryDecode<VoiceDecisions>(bytes, fromJson);
}

std::optional<QByteArray> VoiceDecisions::encode() const
{
    return json::tryEncode(*this);
}

} // namespace scrivet
