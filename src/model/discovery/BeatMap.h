#pragma once

#include "core/Json.h"
#include "model/discovery/BeatSatisfaction.h"

#include <QByteArray>
#include <QJsonValue>
#include <map>
#include <optional>

namespace scrivet {

// The state of each beat of a piece, at most one entry per beat.
using BeatMap = std::map<BeatID, BeatSatisfaction>;

namespace beatMap {

// An array alternating the beat's raw string and its satisfaction object;
// the empty map is [].
Json toJson(const BeatMap &map);
// Any bad element, an odd length or a JSON object fails the whole map. When a
// beat occurs twice the later pair wins.
BeatMap fromJson(const QJsonValue &value);

// The typed view of a stored beat map: undecodable bytes read as empty.
BeatMap read(const QByteArray &bytes);
// The stored form; "{}" when the map cannot be encoded.
QByteArray write(const BeatMap &map);
// Whether the bytes hold a beat map (so reading them as empty loses nothing).
bool decodes(const QByteArray &bytes);

} // namespace beatMap
} // namespace scrivet
