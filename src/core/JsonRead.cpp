/*
 * Parses JSON text and checks each value's type before handing it out. The strict readers build on
 * one another, so a date or whole number is first checked as a number and a UUID as a string, and
 * each failure leaves as a JsonError. The lenient readers test the type themselves and answer with
 * an empty optional instead.
 */
#include "core/JsonRead.h"

#include "core/ReferenceDate.h"
#include "core/Uuid.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

namespace scrivet::json {

namespace {

// Being marked as never returning lets a reader such as asUuid end in this call without a return
// value.
[[noreturn]] void fail(const QString &message, JsonError::Kind kind = JsonError::Kind::wrongShape)
{
    throw JsonError(kind, message);
}

// The value itself when it is of the type; otherwise throws the sentence.
const QJsonValue &ofType(const QJsonValue &value, QJsonValue::Type type, const QString &expected)
{
    if (value.type() != type)
        fail(expected);
    return value;
}

} // namespace

QJsonValue parse(QByteArrayView bytes)
{
    // QJsonDocument accepts only an object or array at the top level; wrap the
    // text so scalars decode too.
    QByteArray wrapped;
    wrapped.reserve(bytes.size() + 2);
    wrapped += '[';
    wrapped += bytes;
    wrapped += ']';
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    // The wrapper must hold exactly one value: empty input gives "[]" and "1,2" gives "[1,2]",
    // both valid arrays, and both are refused here.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        fail(QStringLiteral("The text is not valid JSON."), JsonError::Kind::notJson);
    return document.array().at(0);
}

QJsonObject asObject(const QJsonValue &value)
{
    return ofType(value, QJsonValue::Object, QStringLiteral("Expected an object.")).toObject();
}

QJsonArray asArray(const QJsonValue &value)
{
    return ofType(value, QJsonValue::Array, QStringLiteral("Expected an array.")).toArray();
}

QString asString(const QJsonValue &value)
{
    return ofType(value, QJsonValue::String, QStringLiteral("Expected a string.")).toString();
}

bool asBool(const QJsonValue &value)
{
    return ofType(value, QJsonValue::Bool, QStringLiteral("Expected true or false.")).toBool();
}

double asDouble(const QJsonValue &value)
{
    return ofType(value, QJsonValue::Double, QStringLiteral("Expected a number.")).toDouble();
}

qint64 asInteger(const QJsonValue &value)
{
    const double d = asDouble(value);
    // The bound is 2^63, the first double too large for a qint64; casting it would be undefined.
    // Comparing the absolute value also refuses -2^63.
    if (std::trunc(d) != d || std::abs(d) >= 9223372036854775808.0)
        fail(QStringLiteral("Expected a whole number."));
    return static_cast<qint64>(d);
}

QUuid asUuid(const QJsonValue &value)
{
    // A value that is not a string already throws in asString, with its own message.
    if (auto id = uuidFromText(asString(value)))
        return *id;
    fail(QStringLiteral("Expected a UUID."));
}

QDateTime asDate(const QJsonValue &value)
{
    return ReferenceDate::fromSecondsSinceEpoch(asDouble(value));
}

QJsonValue required(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // A missing key reads as undefined, so this test covers both an absent member and an explicit
    // null.
    if (value.isUndefined() || value.isNull())
        fail(QStringLiteral("The key \"%1\" is missing.").arg(key));
    return value;
}

std::optional<QJsonValue> optional(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

TaggedCase asTaggedCase(const QJsonValue &value)
{
    const QJsonObject object = asObject(value);
    // {"note":{"_0":"x"}} gives the name "note" and the payload {"_0":"x"}; an empty object, a
    // second key or a payload that is not an object throws.
    if (object.size() != 1)
        fail(QStringLiteral("A tagged value needs exactly one case key."));
    const auto it = object.begin();
    return TaggedCase{it.key(), asObject(it.value())};
}

Json taggedCase(const QString &name, Json::Object payload)
{
    return Json::object({{name, Json::object(std::move(payload))}});
}

std::optional<QString> lenientString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<qint64> lenientInteger(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // The type is already known to be a number, so what asInteger can still refuse is a fraction
    // or a number out of range; either counts as missing.
    try {
        return asInteger(value);
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

std::optional<QJsonObject> lenientObject(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isObject() ? std::optional<QJsonObject>(value.toObject()) : std::nullopt;
}

} // namespace scrivet::json
