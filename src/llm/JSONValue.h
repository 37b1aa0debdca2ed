#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <map>
#include <variant>
#include <vector>

namespace scrivet {

// Any JSON value, held as a tree. Numbers are doubles; objects compare as
// maps, whatever order their members came in.
class JSONValue {
public:
    using Array = std::vector<JSONValue>;
    using Object = std::map<QString, JSONValue>;
    enum class Kind { null, string, number, boolean, array, object };

    JSONValue() = default;
    static JSONValue null() { return JSONValue(); }
    static JSONValue string(QString value) { return JSONValue(Storage(std::move(value))); }
    static JSONValue number(double value) { return JSONValue(Storage(value)); }
    static JSONValue boolean(bool value) { return JSONValue(Storage(value)); }
    static JSONValue array(Array items) { return JSONValue(Storage(std::move(items))); }
    static JSONValue object(Object members) { return JSONValue(Storage(std::move(members))); }

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    const QString &stringValue() const { return std::get<QString>(m_value); }
    double numberValue() const { return std::get<double>(m_value); }
    bool boolValue() const { return std::get<bool>(m_value); }
    const Array &arrayItems() const { return std::get<Array>(m_value); }
    const Object &objectMembers() const { return std::get<Object>(m_value); }

    // A not-a-number compares unequal to itself, as doubles do.
    friend bool operator==(const JSONValue &, const JSONValue &) = default;

    // The bare value; throws JsonError on writing a number that is not finite.
    Json toJson() const;
    static JSONValue fromQJsonValue(const QJsonValue &value);
    // Throws JsonError when the text is not one JSON value.
    static JSONValue decode(QByteArrayView bytes);

    // Keys sorted, "/" unescaped, no white space; "{}" when the value cannot
    // be written.
    QString compactJSONString() const;

private:
    using Storage = std::variant<std::monostate, QString, double, bool, Array, Object>;
    explicit JSONValue(Storage value) : m_value(std::move(value)) { }
    Storage m_value;
};

} // namespace scrivet
