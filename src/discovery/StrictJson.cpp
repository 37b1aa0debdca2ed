/*
 * Wraps a parsed JSON object together with its path from the root, so that a fault deep in a reply
 * can be named in full. Each typed getter first fetches the value through required() or
 * optional(), which settle absence and null, and then checks its type with expect() before
 * converting. The check matters because Qt's own conversions return a default value on a type
 * mismatch instead of failing. Nested objects come back as the same wrapper with a longer path.
 */
#include "discovery/StrictJson_p.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace scrivet::detail {

namespace {

// Words a value's type for the end of expect()'s message, article included.
QString kindOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

[[noreturn]] void failWith(QString description)
{
    throw StrictJsonFailure{std::move(description)};
}

// A number found where the second contradiction's axis belongs gives: "contradictions[1].axis"
// should be a string but is a number.
void expect(const QJsonValue &value, QJsonValue::Type type, const QString &wanted, const QString &path)
{
    // The three texts go in with one arg() call, so a "%2" inside a key from the reply is not
    // taken for a placeholder.
    if (value.type() != type)
        failWith(QStringLiteral("\"%1\" should be %2 but is %3").arg(path, wanted, kindOf(value)));
}

} // namespace

StrictJsonObject StrictJsonObject::parse(const QByteArray &utf8)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError)
        failWith(
            QStringLiteral("not valid JSON: %1 at offset %2").arg(error.errorString(), QString::number(error.offset)));
    if (!document.isObject())
        failWith(QStringLiteral("the top level should be an object but is an array"));
    // The root's path is empty, which pathOf() relies on to name top-level keys without a leading
    // dot.
    return StrictJsonObject(document.object(), QString());
}

// Key "evidence" in the object at "routing.target" gives "routing.target.evidence"; at the root it
// gives just "evidence".
QString StrictJsonObject::pathOf(const QString &key) const
{
    return m_path.isEmpty() ? key : m_path + u'.' + key;
}

// Returns a value that is present and not null, but of a type still unchecked; the caller must
// pass it to expect() or one of the as... helpers.
QJsonValue StrictJsonObject::required(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    // QJsonObject::value() returns Undefined for an absent key, which keeps a missing key and an
    // explicit null apart in the message.
    if (value.isUndefined())
        failWith(QStringLiteral("\"%1\" is missing").arg(pathOf(key)));
    if (value.isNull())
        failWith(QStringLiteral("\"%1\" is null").arg(pathOf(key)));
    return value;
}

// Treats missing and null alike. A value of the wrong type is still returned, so that the caller's
// check rejects it.
std::optional<QJsonValue> StrictJsonObject::optional(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

// The child keeps the full path it was reached by, so errors raised from it later need no help
// from the parent.
StrictJsonObject StrictJsonObject::asObject(const QJsonValue &value, const QString &path) const
{
    expect(value, QJsonValue::Object, QStringLiteral("an object"), path);
    return StrictJsonObject(value.toObject(), path);
}

std::vector<StrictJsonObject> StrictJsonObject::asObjects(const QJsonValue &value, const QString &path) const
{
    expect(value, QJsonValue::Array, QStringLiteral("an array"), path);
    const QJsonArray array = value.toArray();
    std::vector<StrictJsonObject> objects;
    objects.reserve(array.size());
    // Indexes count from 0 and become part of each element's path. A null element is not skipped:
    // it fails the object check.
    for (qsizetype i = 0; i < array.size(); ++i)
        objects.push_back(asObject(array.at(i), QStringLiteral("%1[%2]").arg(path, QString::number(i))));
    return objects;
}

// One item that is not a string fails the whole list; none is dropped or converted.
QStringList StrictJsonObject::asStrings(const QJsonValue &value, const QString &path) const
{
    expect(value, QJsonValue::Array, QStringLiteral("an array"), path);
    const QJsonArray array = value.toArray();
    QStringList strings;
    strings.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        expect(array.at(i), QJsonValue::String, QStringLiteral("a string"),
               QStringLiteral("%1[%2]").arg(path, QString::number(i)));
        strings.append(array.at(i).toString());
    }
    return strings;
}

QString StrictJsonObject::string(const QString &key) const
{
    const QJsonValue value = required(key);
    expect(value, QJsonValue::String, QStringLiteral("a string"), pathOf(key));
    return value.toString();
}

// Optional covers absence, not type: a deepeningPrompt of 5 throws, while null gives nothing.
std::optional<QString> StrictJsonObject::optionalString(const QString &key) const
{
    const std::optional<QJsonValue> value = optional(key);
    if (!value)
        return std::nullopt;
    expect(*value, QJsonValue::String, QStringLiteral("a string"), pathOf(key));
    return value->toString();
}

double StrictJsonObject::number(const QString &key) const
{
    const QJsonValue value = required(key);
    // QJsonValue reports whole and fractional numbers alike as Double, so 1 and 0.5 both pass; the
    // string "1" does not.
    expect(value, QJsonValue::Double, QStringLiteral("a number"), pathOf(key));
    return value.toDouble();
}

bool StrictJsonObject::boolean(const QString &key) const
{
    const QJsonValue value = required(key);
    expect(value, QJsonValue::Bool, QStringLiteral("a boolean"), pathOf(key));
    return value.toBool();
}

QStringList StrictJsonObject::strings(const QString &key) const
{
    return asStrings(required(key), pathOf(key));
}

// A null gives nothing, while [] gives an empty list.
std::optional<QStringList> StrictJsonObject::optionalStrings(const QString &key) const
{
    if (const std::optional<QJsonValue> value = optional(key))
        return asStrings(*value, pathOf(key));
    return std::nullopt;
}

StrictJsonObject StrictJsonObject::object(const QString &key) const
{
    return asObject(required(key), pathOf(key));
}

std::optional<StrictJsonObject> StrictJsonObject::optionalObject(const QString &key) const
{
    if (const std::optional<QJsonValue> value = optional(key))
        return asObject(*value, pathOf(key));
    return std::nullopt;
}

std::vector<StrictJsonObject> StrictJsonObject::objects(const QString &key) const
{
    return asObjects(required(key), pathOf(key));
}

std::optional<std::vector<StrictJsonObject>> StrictJsonObject::optionalObjects(const QString &key) const
{
    if (const std::optional<QJsonValue> value = optional(key))
        return asObjects(*value, pathOf(key));
    return std::nullopt;
}

// Serves objects whose keys are data and not fixed names. The key joins the path, so a fault
// inside an entry names the entry it came from.
std::vector<std::pair<QString, StrictJsonObject>> StrictJsonObject::objectMembers(const QString &key) const
{
    const StrictJsonObject members = object(key);
    std::vector<std::pair<QString, StrictJsonObject>> entries;
    // A null member fails here as "should be an object but is null"; the leniency of optional()
    // does not extend to members.
    for (auto it = members.m_object.constBegin(); it != members.m_object.constEnd(); ++it)
        entries.emplace_back(it.key(), asObject(it.value(), members.pathOf(it.key())));
    return entries;
}

// An empty object gives an empty map, but the key itself must be present.
std::map<QString, bool> StrictJsonObject::booleanMembers(const QString &key) const
{
    const StrictJsonObject members = object(key);
    std::map<QString, bool> entries;
    for (auto it = members.m_object.constBegin(); it != members.m_object.constEnd(); ++it) {
        expect(it.value(), QJsonValue::Bool, QStringLiteral("a boolean"), members.pathOf(it.key()));
        entries.emplace(it.key(), it.value().toBool());
    }
    return entries;
}

} // namespace scrivet::detail
