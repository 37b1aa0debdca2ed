/*
 * Converts mentor turns to and from JSON, singly and as a whole window. The single-turn functions
 * throw JsonError, and the window functions build on them but report failure as an empty optional,
 * so one bad turn costs the whole window instead of being skipped.
 */
#include "workspace/MentorTurn.h"

#include "core/JsonRead.h"
#include "core/ReferenceDate.h"

namespace scrivet {

Json MentorTurn::toJson() const
{
    // encodeWindow catches this, so a window holding one undated turn gives no bytes at all.
    if (!createdAt.isValid())
        throw JsonError{QStringLiteral("A mentor turn needs a date.")};
    return Json::object({
        {QStringLiteral("speaker"), rawValue(speaker)},
        {QStringLiteral("text"), text},
        {QStringLiteral("createdAt"), ReferenceDate::iso8601(createdAt)},
    });
}

MentorTurn MentorTurn::fromJson(const QJsonValue &value)
{
    const QJsonObject object = json::asObject(value);
    MentorTurn turn;
    turn.speaker = json::requireEnum<InterviewSpeaker>(object, QStringLiteral("speaker"));
    turn.text = json::requireString(object, QStringLiteral("text"));
    const QString date = json::requireString(object, QStringLiteral("createdAt"));
    const std::optional<QDateTime> parsed = ReferenceDate::fromIso8601(date);
    // Refused here, since a turn with an invalid date could be read but never written again by
    // toJson.
    if (!parsed)
        throw JsonError{QStringLiteral("\"%1\" is not an ISO-8601 date.").arg(date)};
    turn.createdAt = *parsed;
    return turn;
}

std::optional<std::vector<MentorTurn>> MentorTurn::decodeWindow(const QByteArray &bytes)
{
    return json::tryDecode<std::vector<MentorTurn>>(
        bytes, [](const QJsonValue &v) { return json::arrayOf<MentorTurn>(v, MentorTurn::fromJson); });
}

std::optional<QByteArray> MentorTurn::encodeWindow(const std::vector<MentorTurn> &turns)
{
    try {
        Json::Array items;
        items.reserve(turns.size());
        for (const MentorTurn &turn : turns)
            items.push_back(turn.toJson());
        // An empty window is written as an empty array, which differs from none.
        return writeJson(Json::array(std::move(items)));
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

} // namespace scrivet
