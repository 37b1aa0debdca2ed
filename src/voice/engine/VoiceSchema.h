#pragma once

#include "llm/JSONValue.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// Building blocks of the JSON schemas that constrain voice answers.
namespace scrivet::VoiceSchema {

// {"type": type}
JSONValue typed(const QString &type);
// A string restricted to the given values, in order.
JSONValue stringEnum(const QStringList &values);
// An array of items of one schema.
JSONValue arrayOf(JSONValue items);
// An array of strings.
JSONValue stringList();
// A closed object: no other properties, every property required, "required"
// naming them in the order given.
JSONValue closedObject(const std::vector<std::pair<QString, JSONValue>> &properties);

} // namespace scrivet::VoiceSchema
