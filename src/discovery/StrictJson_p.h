#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace scrivet::detail {

// Why a reply did not decode into the shape asked for, as one sentence that
// names the place in the reply: `"routing.target.evidence" is missing`.
struct StrictJsonFailure {
    QString description;
};

// Strict reading of a model's JSON reply into a fixed shape: a required key
// that is missing or null, or any value of the wrong JSON type, throws
// StrictJsonFailure; an optional key may be missing or null; unknown keys are
// ignored. Numbers may be written with or without a fraction.
class StrictJsonObject {
public:
    // The UTF-8 text as an object. Throws StrictJsonFailure when it is not
    // JSON or not an object.
    static StrictJsonObject parse(const QByteArray &utf8);

    QString string(const QString &key) const;
    std::optional<QString> optionalString(const QString &key) const;
    double number(const QString &key) const;
    bool boolean(const QString &key) const;
    QStringList strings(const QString &key) const;
    std::optional<QStringList> optionalStrings(const QString &key) const;
    StrictJsonObject object(const QString &key) const;
    std::optional<StrictJsonObject> optionalObject(const QString &key) const;
    std::vector<StrictJsonObject> objects(const QString &key) const;
    std::optional<std::vector<StrictJsonObject>> optionalObjects(const QString &key) const;
    // An object's members, each value an object, in key order.
    std::vector<std::pair<QString, StrictJsonObject>> objectMembers(const QString &key) const;
    // An object's members, each value a boolean.
    std::map<QString, bool> booleanMembers(const QString &key) const;

private:
    StrictJsonObject(QJsonObject object, QString path) : m_object(std::move(object)), m_path(std::move(path)) { }

    QString pathOf(const QString &key) const;
    QJsonValue required(const QString &key) const;
    std::optional<QJsonValue> optional(const QString &key) const;
    StrictJsonObject asObject(const QJsonValue &value, const QString &path) const;
    std::vector<StrictJsonObject> asObjects(const QJsonValue &value, const QString &path) const;
    QStringList asStrings(const QJsonValue &value, const QString &path) const;

    QJsonObject m_object;
    QString m_path;
};

} // namespace scrivet::detail
