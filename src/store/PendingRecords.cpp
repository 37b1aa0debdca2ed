/*
 * Writes a set of pending changes as JSON and reads it back with each column's type intact.
 * Because JSON has fewer types than the columns, valueJson() wraps integers and blobs in small
 * objects and valueFromJson() tells the types apart by that shape, so the two have to change
 * together. Reading checks the shape only; whether a type or relation of that name exists is
 * decided when the changes are restored.
 */
#include "store/PendingRecords.h"

#include "core/JsonRead.h"
#include "core/Uuid.h"

namespace scrivet::store {

namespace {

// Writing and reading share these names, which keeps them in step with each other. Renaming one
// still cuts fromJson() off from JSON that was written under the old name.
const QString rowsMember = QStringLiteral("records");
const QString deletionsMember = QStringLiteral("deletions");
const QString linksMember = QStringLiteral("links");
const QString entityMember = QStringLiteral("entity");
const QString idMember = QStringLiteral("id");
const QString columnsMember = QStringLiteral("columns");
const QString insertedMember = QStringLiteral("inserted");
const QString relationMember = QStringLiteral("relation");
const QString leftMember = QStringLiteral("left");
const QString rightMember = QStringLiteral("right");
const QString linkedMember = QStringLiteral("linked");
const QString integerMember = QStringLiteral("integer");
const QString blobMember = QStringLiteral("blob");

// The choice goes by the type the variant holds, not by the column's declared type. Integers must
// therefore arrive as 64-bit values: one held as a plain int would reach the default and be
// written as null.
Json valueJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString();
    // Kept as text because a JSON number is commonly read as a double: 9007199254740993 would come
    // back as 9007199254740992. The wrapping also keeps the integer 3 apart from the real 3.0.
    case QMetaType::LongLong: return Json::object({{integerMember, QString::number(value.toLongLong())}});
    case QMetaType::Double: return value.toDouble();
    case QMetaType::QByteArray:
        return Json::object({{blobMember, QString::fromLatin1(value.toByteArray().toBase64())}});
    default: return nullptr;
    }
}

QVariant valueFromJson(const QJsonValue &json)
{
    if (json.isNull())
        return {};
    if (json.isString())
        return json.toString();
    // A bare number is a real, even when it looks whole: 3 comes back as the double 3.0.
    if (json.isDouble())
        return json.toDouble();
    const QJsonObject object = json::asObject(json);
    if (object.contains(integerMember)) {
        bool ok = false;
        // The conversion fails for text that is not a number and also for one past 64 bits, such
        // as 9223372036854775808.
        const qint64 number = json::asString(object.value(integerMember)).toLongLong(&ok);
        if (!ok)
            throw JsonError(QStringLiteral("An integer column holds no integer."));
        return QVariant::fromValue(number);
    }
    // By default Qt skips characters that are not Base64 and decodes the rest, which would give
    // back a different blob without a word. This option makes it report failure instead.
    const auto blob = QByteArray::fromBase64Encoding(json::asString(json::required(object, blobMember)).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    if (!blob)
        throw JsonError(QStringLiteral("A blob column holds no Base64."));
    return *blob;
}

} // namespace

// All three lists are written even when they are empty, since fromJson() requires each of them.
Json PendingRecords::toJson() const
{
    Json::Array rowItems;
    for (const Row &row : rows) {
        Json columnsObject = Json::object();
        for (const auto &[name, value] : row.columns)
            columnsObject.insert(name, valueJson(value));
        rowItems.push_back(Json::object({{entityMember, row.entity},
                                         {idMember, uuidText(row.id)},
                                         {insertedMember, row.inserted},
                                         {columnsMember, std::move(columnsObject)}}));
    }
    Json::Array deletionItems;
    for (const Deletion &deletion : deletions)
        deletionItems.push_back(Json::object({{entityMember, deletion.entity}, {idMember, uuidText(deletion.id)}}));
    Json::Array linkItems;
    for (const Link &link : links) {
        linkItems.push_back(Json::object({{relationMember, link.relation},
                                          {leftMember, uuidText(link.left)},
                                          {rightMember, uuidText(link.right)},
                                          {linkedMember, link.linked}}));
    }
    return Json::object({{rowsMember, Json::array(std::move(rowItems))},
                         {deletionsMember, Json::array(std::move(deletionItems))},
                         {linksMember, Json::array(std::move(linkItems))}});
}

// The result is handed over only once every item has been read. An exception part way leaves the
// caller with nothing rather than with half of the changes.
PendingRecords PendingRecords::fromJson(const QJsonValue &value)
{
    const QJsonObject object = json::asObject(value);
    PendingRecords records;
    for (const QJsonValue &item : json::asArray(json::required(object, rowsMember))) {
        const QJsonObject rowObject = json::asObject(item);
        Row row{json::asString(json::required(rowObject, entityMember)),
                json::asUuid(json::required(rowObject, idMember)),
                json::asBool(json::required(rowObject, insertedMember)),
                {}};
        const QJsonObject columns = json::asObject(json::required(rowObject, columnsMember));
        // Columns come back in the order QJsonObject keeps its keys, not the order they were
        // written in. Restoring looks them up by name, so it does not depend on the order.
        for (auto it = columns.begin(); it != columns.end(); ++it)
            row.columns.append({it.key(), valueFromJson(it.value())});
        records.rows.append(std::move(row));
    }
    for (const QJsonValue &item : json::asArray(json::required(object, deletionsMember))) {
        const QJsonObject deletion = json::asObject(item);
        records.deletions.append(Deletion{json::asString(json::required(deletion, entityMember)),
                                          json::asUuid(json::required(deletion, idMember))});
    }
    for (const QJsonValue &item : json::asArray(json::required(object, linksMember))) {
        const QJsonObject link = json::asObject(item);
        records.links.append(
            Link{json::asString(json::required(link, relationMember)), json::asUuid(json::required(link, leftMember)),
                 json::asUuid(json::required(link, rightMember)), json::asBool(json::required(link, linkedMember))});
    }
    return records;
}

} // namespace scrivet::store
