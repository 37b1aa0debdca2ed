#pragma once

#include "core/JsonError.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace scrivet {

// A JSON value whose objects keep their members in insertion order, so a
// value can be written with an exact key order, or sorted on request.
class Json {
public:
    using Array = std::vector<Json>;
    using Member = std::pair<QString, Json>;
    using Object = std::vector<Member>;
    enum class Type { Null, Bool, Integer, Double, String, Array, Object };

    Json() = default;
    Json(std::nullptr_t) { }
    Json(bool value) : m_value(value) { }
    Json(int value) : m_value(static_cast<qint64>(value)) { }
    Json(qint64 value) : m_value(value) { }
    Json(double value) : m_value(value) { }
    Json(const QString &value) : m_value(value) { }
    Json(const char *value) : m_value(QString::fromUtf8(value)) { }
    Json(Array value) : m_value(std::move(value)) { }
    Json(Object value) : m_value(std::move(value)) { }

    static Json array(Array items = {}) { return Json(std::move(items)); }
    static Json object(Object members = {}) { return Json(std::move(members)); }
    // Objects read from QJsonValue come in Qt's order (sorted by key).
    static Json fromQJsonValue(const QJsonValue &value);

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool boolValue() const { return std::get<bool>(m_value); }
    qint64 integerValue() const { return std::get<qint64>(m_value); }
    double doubleValue() const;
    const QString &stringValue() const { return std::get<QString>(m_value); }
    const Array &arrayItems() const { return std::get<Array>(m_value); }
    const Object &objectMembers() const { return std::get<Object>(m_value); }

    // Appends a member, or replaces the value of an existing key in place.
    void insert(const QString &key, Json value);
    // Appends a member only when the optional holds a value.
    template <typename T>
    void insertIfPresent(const QString &key, const std::optional<T> &value)
    {
        if (value)
            insert(key, Json(*value));
    }
    void append(Json value);

    QJsonValue toQJsonValue() const;

    friend bool operator==(const Json &, const Json &) = default;

private:
    std::variant<std::monostate, bool, qint64, double, QString, Array, Object> m_value;
};

struct JsonWriteOptions {
    bool sortedKeys = false;
    bool prettyPrinted = false;
    bool escapeSlashes = true;
};

// Writes compact JSON with "/" escaped unless the options say otherwise.
// Numbers use the shortest text that reads back to the same double; a value
// that is not finite cannot be written: it throws JsonError.
QByteArray writeJson(const Json &value, JsonWriteOptions options = {});

} // namespace scrivet
