/*
 * Converts between Qt's JSON values and the ordered Json tree, edits that tree and writes it out
 * as UTF-8 text. Both conversions and the writer walk the tree recursively, one call per nested
 * value. The writer gathers its bytes in a single buffer that is handed over once the root value
 * is complete, so a number that cannot be written throws before any text reaches the caller.
 */
#include "core/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <charconv>
#include <cmath>

namespace scrivet {

Json Json::fromQJsonValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool: return Json(value.toBool());
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Below 2^53 in size a double holds each whole number exactly, so the cast loses nothing:
        // 3.0 becomes the integer 3, while 2.5 and larger numbers stay doubles.
        if (std::trunc(d) == d && std::abs(d) < 9007199254740992.0)
            return Json(static_cast<qint64>(d));
        return Json(d);
    }
    case QJsonValue::String: return Json(value.toString());
    case QJsonValue::Array: {
        Array items;
        for (const QJsonValue &item : value.toArray())
            items.push_back(fromQJsonValue(item));
        return Json(std::move(items));
    }
    case QJsonValue::Object: {
        Object members;
        const QJsonObject object = value.toObject();
        // Keys in a QJsonObject are unique, so the members are added directly, without the search
        // that insert makes.
        for (auto it = object.begin(); it != object.end(); ++it)
            members.emplace_back(it.key(), fromQJsonValue(it.value()));
        return Json(std::move(members));
    }
    // Undefined has no counterpart here and turns into null.
    case QJsonValue::Null:
    case QJsonValue::Undefined: break;
    }
    return Json();
}

double Json::doubleValue() const
{
    // Integers are widened, and may round beyond 2^53. A value that is no number throws
    // std::bad_variant_access.
    if (type() == Type::Integer)
        return static_cast<double>(integerValue());
    return std::get<double>(m_value);
}

void Json::insert(const QString &key, Json value)
{
    // The value must already be an object: a default-constructed Json is null and makes this throw
    // std::bad_variant_access.
    auto &members = std::get<Object>(m_value);
    for (auto &member : members) {
        if (member.first == key) {
            member.second = std::move(value);
            return;
        }
    }
    members.emplace_back(key, std::move(value));
}

void Json::append(Json value)
{
    std::get<Array>(m_value).push_back(std::move(value));
}

// The order of members is lost here, since QJsonObject sorts by key; if a key occurs twice, the
// later value wins.
QJsonValue Json::toQJsonValue() const
{
    switch (type()) {
    case Type::Null: return QJsonValue(QJsonValue::Null);
    case Type::Bool: return boolValue();
    case Type::Integer: return integerValue();
    case Type::Double: return doubleValue();
    case Type::String: return stringValue();
    case Type::Array: {
        QJsonArray array;
        for (const Json &item : arrayItems())
            array.append(item.toQJsonValue());
        return array;
    }
    case Type::Object: {
        QJsonObject object;
        for (const auto &[key, member] : objectMembers())
            object.insert(key, member.toQJsonValue());
        return object;
    }
    }
    return {};
}

namespace {

class Writer {
public:
    explicit Writer(JsonWriteOptions options) : m_options(options) { }

    QByteArray take() { return std::move(m_out); }

    // The depth counts the containers around the value and affects only the indentation.
    void write(const Json &value, int depth)
    {
        switch (value.type()) {
        case Json::Type::Null: m_out += "null"; break;
        case Json::Type::Bool: m_out += value.boolValue() ? "true" : "false"; break;
        case Json::Type::Integer: m_out += QByteArray::number(value.integerValue()); break;
        case Json::Type::Double: writeDouble(value.doubleValue()); break;
        case Json::Type::String: writeString(value.stringValue()); break;
        case Json::Type::Array: writeArray(value.arrayItems(), depth); break;
        case Json::Type::Object: writeObject(value.objectMembers(), depth); break;
        }
    }

private:
    void newline(int depth)
    {
        if (!m_options.prettyPrinted)
            return;
        m_out += '\n';
        m_out += QByteArray(depth * 2, ' ');
    }

    void writeDouble(double d)
    {
        if (!std::isfinite(d))
            throw JsonError(JsonError::Kind::notWritable,
                            QStringLiteral("A number that is not finite cannot be written as JSON."));
        char buffer[32];
        // This form of to_chars gives the shortest text that reads back to the same double, at
        // most 24 characters, so the buffer suffices. A double of 1.0 is written as "1" and
        // therefore comes back through fromQJsonValue as an integer.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
        m_out.append(buffer, result.ptr - buffer);
    }

    void writeString(const QString &text)
    {
        m_out += '"';
        const QByteArray utf8 = text.toUtf8();
        // Start of the run not yet written. For a"b the quote flushes "a", its escape follows, and
        // the append after the loop writes "b".
        const char *plain = utf8.cbegin();
        for (const char *at = utf8.cbegin(); at != utf8.cend(); ++at) {
            const char c = *at;
            // Characters that need no escape go on in runs, one append each.
            if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\' && c != '/')
                continue;
            m_out.append(plain, at - plain);
            plain = at + 1;
            switch (c) {
            case '"': m_out += "\\\""; break;
            case '\\': m_out += "\\\\"; break;
            // A slash ends the run even when it is not to be escaped, so it has to be written back
            // here.
            case '/': m_out += m_options.escapeSlashes ? "\\/" : "/"; break;
            case '\n': m_out += "\\n"; break;
            case '\r': m_out += "\\r"; break;
            case '\t': m_out += "\\t"; break;
            case '\b': m_out += "\\b"; break;
            case '\f': m_out += "\\f"; break;
            default: {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                m_out += escaped;
            }
            }
        }
        m_out.append(plain, utf8.cend() - plain);
        m_out += '"';
    }

    void writeArray(const Json::Array &items, int depth)
    {
        m_out += '[';
        bool first = true;
        for (const Json &item : items) {
            if (!first)
                m_out += ',';
            first = false;
            newline(depth + 1);
            write(item, depth + 1);
        }
        // An empty array stays "[]" even when pretty-printed.
        if (!items.empty())
            newline(depth);
        m_out += ']';
    }

    void writeObject(const Json::Object &members, int depth)
    {
        // Sorting pointers leaves the value's own order untouched and copies no member.
        std::vector<const Json::Member *> ordered;
        ordered.reserve(members.size());
        for (const auto &member : members)
            ordered.push_back(&member);
        if (m_options.sortedKeys) {
            // Keys compare by UTF-16 code unit, so "B" comes before "a"; the stable sort keeps
            // repeated keys in their stored order.
            std::stable_sort(ordered.begin(), ordered.end(),
                             [](const Json::Member *a, const Json::Member *b) { return a->first < b->first; });
        }
        m_out += '{';
        bool first = true;
        for (const Json::Member *member : ordered) {
            if (!first)
                m_out += ',';
            first = false;
            newline(depth + 1);
            writeString(member->first);
            m_out += m_options.prettyPrinted ? " : " : ":";
            write(member->second, depth + 1);
        }
        if (!ordered.empty())
            newline(depth);
        m_out += '}';
    }

    JsonWriteOptions m_options;
    QByteArray m_out;
};

} // namespace

QByteArray writeJson(const Json &value, JsonWriteOptions options)
{
    Writer writer(options);
    writer.write(value, 0);
    return writer.take();
}

} // namespace scrivet
