/*
 * Converts a beat map to and from a flat JSON array, and to and from stored bytes. All byte
 * decoding passes through one helper, so read and decodes agree on what is readable: read turns a
 * failure into an empty map, while decodes reports it, which lets a caller tell unreadable data
 * from a map that is really empty.
 */
#include "model/discovery/BeatMap.h"

#include "core/JsonRead.h"

namespace scrivet::beatMap {

Json toJson(const BeatMap &map)
{
    Json::Array items;
    for (const auto &[beat, satisfaction] : map) {
        items.emplace_back(rawValue(beat));
        items.push_back(satisfaction.toJson());
    }
    return Json::array(std::move(items));
}

BeatMap fromJson(const QJsonValue &value)
{
    const QJsonArray array = json::asArray(value);
    // Must come before the loop: an even length is what keeps index i + 1 in range.
    if (array.size() % 2 != 0)
        throw JsonError{QStringLiteral("A beat map needs an even number of elements.")};
    BeatMap map;
    for (qsizetype i = 0; i < array.size(); i += 2) {
        const BeatID beat = json::asEnum<BeatID>(array.at(i));
        // The key is the array's own beat string, not the beat inside the object. For [a, x, a, y]
        // the map ends with a holding y.
        map.insert_or_assign(beat, BeatSatisfaction::fromJson(array.at(i + 1)));
    }
    return map;
}

namespace {

std::optional<BeatMap> tryRead(const QByteArray &bytes)
{
    return json::tryDecode<BeatMap>(bytes, [](const QJsonValue &v) { return fromJson(v); });
}

} // namespace

BeatMap read(const QByteArray &bytes)
{
    return tryRead(bytes).value_or(BeatMap{});
}

QByteArray write(const BeatMap &map)
{
    try {
        return writeJson(toJson(map));
    } catch (const JsonError &) {
        // An object is not the array form, so this fallback reads back as an empty map and decodes
        // is false for it.
        return QByteArrayLiteral("{}");
    }
}

bool decodes(const QByteArray &bytes)
{
    return tryRead(bytes).has_value();
}

} // namespace scrivet::beatMap
