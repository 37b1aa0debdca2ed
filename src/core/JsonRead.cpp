#include "core/JsonRead.h"

#include "core/ReferenceDate.h"
#include "core/Uuid.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

namespace scrivet::json {

namespace {

[[noreturn]] void fail(const QString &message, JsonError::Kind kind = JsonError::Kind::wrongShape)
{
    throw JsonError(kind, message);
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
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        fail(QStringLiteral("The text is not valid JSON."), JsonError::Kind::notJson);
    return document.array().at(0);
}

QJsonObject asObject(const QJsonValue &value)
{
    if (!value.isObject())
        fail(QStringLiteral("Expected an object."));
    return value.toObject();
}

QJsonArray asArray(const QJsonValue &value)
{
    if (!value.isArray())
        fail(QStringLiteral("Expected an array."));
    return value.toArray();
}

QString asString(const QJsonValue &value)
{
    if (!value.isString())
        fail(QStringLiteral("Expected a string."));
    return value.toString();
}

bool asBool(const QJsonValue &value)
{
    if (!value.isBool())
        fail(QStringLiteral("Expected true or false."));
    return value.toBool();
}

double asDouble(const QJsonValue &value)
{
    if (!value.isDouble())
        fail(QStringLiteral("Expected a number."));
    return value.toDouble();
}

qint64 asInteger(const QJsonValue &value)
{
    const double d = asDouble(value);
    if (std::trunc(d) != d || std::abs(d) >= 9223372036854775808.0)
        fail(QStringLiteral("Expected a whole number."));
    return static_cast<qint64>(d);
}

QUuid asUuid(const QJsonValue &value)
{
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

QString requireString(const QJsonObject &object, const QString &key)
{
    return asString(required(object, key));
}
std::optional<QString> optionalString(const QJsonObject &object, const QString &key)
{
    return maybe<QString>(object, key, asString);
}
bool requireBool(const QJsonObject &object, const QString &key)
{
    return asBool(required(object, key));
}
std::optional<bool> optionalBool(const QJsonObject &object, const QString &key)
{
    return maybe<bool>(object, key, asBool);
}
qint64 requireInteger(const QJsonObject &object, const QString &key)
{
    return asInteger(required(object, key));
}
std::optional<qint64> optionalInteger(const QJsonObject &object, const QString &key)
{
    return maybe<qint64>(object, key, asInteger);
}
double requireDouble(const QJsonObject &object, const QString &key)
{
    return asDouble(required(object, key));
}
std::optional<double> optionalDouble(const QJsonObject &object, const QString &key)
{
    return maybe<double>(object, key, asDouble);
}
QUuid requireUuid(const QJsonObject &object, const QString &key)
{
    return asUuid(required(object, key));
}
std::optional<QUuid> optionalUuid(const QJsonObject &object, const QString &key)
{
    return maybe<QUuid>(object, key, asUuid);
}
QDateTime requireDate(const QJsonObject &object, const QString &key)
{
    return asDate(required(object, key));
}
std::optional<QDateTime> optionalDate(const QJsonObject &object, const QString &key)
{
    return maybe<QDateTime>(object, key, asDate);
}

TaggedCase asTaggedCase(const QJsonValue &value)
{
    const QJsonObject object = asObject(value);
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
