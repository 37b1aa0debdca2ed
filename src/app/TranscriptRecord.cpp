/*
 * Turns a transcript record into JSON bytes and back. Encoding builds the document from the turns
 * up, through turnJson; decoding parses the bytes and hands each element of the turn list to
 * turnFrom. The two directions share their key names only by spelling them alike, so a change to
 * one needs the same change in the other.
 */
#include "app/TranscriptRecord.h"

#include "app/SideFileJson.h"
#include "core/JsonRead.h"
#include "core/Uuid.h"

namespace scrivet {

namespace {

Json turnJson(const TranscriptRecord::Turn &turn)
{
    // A turn without hidden prompts still writes an empty array, because turnFrom requires the
    // key.
    Json hidden = Json::array();
    for (const QUuid &id : turn.hiddenPromptIDs)
        hidden.append(Json(uuidText(id)));
    return Json::object({
        {QStringLiteral("id"), Json(uuidText(turn.id))},
        {QStringLiteral("speaker"), Json(rawValue(turn.speaker))},
        {QStringLiteral("text"), Json(turn.text)},
        {QStringLiteral("createdAt"), sidefile::isoDate(turn.createdAt)},
        {QStringLiteral("orderIndex"), Json(turn.orderIndex)},
        {QStringLiteral("hiddenPromptIDs"), std::move(hidden)},
    });
}

// Each member is read by a strict call, so one bad turn fails the whole decode instead of being
// dropped. A field added here as required would make files written before it unreadable.
TranscriptRecord::Turn turnFrom(const QJsonValue &value)
{
    const QJsonObject object = json::asObject(value);
    TranscriptRecord::Turn turn;
    turn.id = json::requireUuid(object, QStringLiteral("id"));
    turn.speaker = json::requireEnum<InterviewSpeaker>(object, QStringLiteral("speaker"));
    turn.text = json::requireString(object, QStringLiteral("text"));
    turn.createdAt = sidefile::requireIsoDate(object, QStringLiteral("createdAt"));
    turn.orderIndex = json::requireInteger(object, QStringLiteral("orderIndex"));
    for (const QUuid &id :
         json::arrayOf<QUuid>(json::required(object, QStringLiteral("hiddenPromptIDs")), json::asUuid))
        turn.hiddenPromptIDs.append(id);
    return turn;
}

} // namespace

QByteArray TranscriptRecord::encoded() const
{
    Json list = Json::array();
    for (const Turn &turn : turns)
        list.append(turnJson(turn));
    const Json object = Json::object({
        {QStringLiteral("projectID"), Json(uuidText(projectID))},
        {QStringLiteral("createdAt"), sidefile::isoDate(createdAt)},
        {QStringLiteral("updatedAt"), sidefile::isoDate(updatedAt)},
        {QStringLiteral("turns"), std::move(list)},
    });
    return writeJson(object, sidefile::writeOptions);
}

TranscriptRecord TranscriptRecord::decoded(QByteArrayView bytes)
{
    const QJsonObject object = json::asObject(json::parse(bytes));
    TranscriptRecord record;
    record.projectID = json::requireUuid(object, QStringLiteral("projectID"));
    record.createdAt = sidefile::requireIsoDate(object, QStringLiteral("createdAt"));
    record.updatedAt = sidefile::requireIsoDate(object, QStringLiteral("updatedAt"));
    // The turns keep the order of the array; orderIndex is carried along but not used to sort or
    // check them.
    for (const Turn &turn : json::arrayOf<Turn>(json::required(object, QStringLiteral("turns")), turnFrom))
        record.turns.append(turn);
    return record;
}

} // namespace scrivet
