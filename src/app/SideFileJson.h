#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace scrivet::sidefile {

// The JSON form of the side files that people may read: pretty-printed,
// keys sorted, "/" written as it is.
inline constexpr JsonWriteOptions writeOptions{.sortedKeys = true, .prettyPrinted = true, .escapeSlashes = false};

// "2026-03-04T09:05:07Z": UTC, whole seconds (a fraction is dropped).
Json isoDate(const QDateTime &date);
// Reads only that form; anything else throws JsonError.
QDateTime requireIsoDate(const QJsonObject &object, const QString &key);

} // namespace scrivet::sidefile
