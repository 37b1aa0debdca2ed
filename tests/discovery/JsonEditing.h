#pragma once

// Builds variants of a JSON reply for decoding tables: one member removed or
// replaced, however deep.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <optional>

namespace scrivet::testing {

// `value` with the member at `path` replaced by `replacement`, or removed
// when there is none. A number in the path indexes an array.
inline QJsonValue edited(const QJsonValue &value, QStringList path, const std::optional<QJsonValue> &replacement)
{
    const QString step = path.takeFirst();
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        const int index = step.toInt();
        if (path.isEmpty())
            replacement ? array.replace(index, *replacement) : array.removeAt(index);
        else
            array.replace(index, edited(array.at(index), path, replacement));
        return array;
    }
    QJsonObject object = value.toObject();
    if (path.isEmpty())
        replacement ? void(object.insert(step, *replacement)) : object.remove(step);
    else
        object.insert(step, edited(object.value(step), path, replacement));
    return object;
}

inline QString jsonText(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

inline QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

inline QString without(const QJsonObject &root, const QString &path)
{
    return jsonText(edited(root, path.split(u'.'), std::nullopt));
}

inline QString with(const QJsonObject &root, const QString &path, const QJsonValue &value)
{
    return jsonText(edited(root, path.split(u'.'), value));
}

} // namespace scrivet::testing
