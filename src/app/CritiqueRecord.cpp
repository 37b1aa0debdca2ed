/*
 * Turns a critique record into JSON bytes and back. Encoding fills one object key by key, and
 * decoding parses the bytes and reads the same keys, so a key name or value form changed on one
 * side must change on the other. Optional fields go through insertIfPresent and the optional
 * readers, so an absent value comes back as an empty optional instead of failing the read.
 */
#include "app/CritiqueRecord.h"

#include "app/SideFileJson.h"
#include "core/JsonRead.h"
#include "core/Uuid.h"

namespace scrivet {

namespace {

Json annotationJson(const CritiqueRecord::Annotation &annotation)
{
    return Json::object({
        {QStringLiteral("paragraphIndex"), Json(annotation.paragraphIndex)},
        {QStringLiteral("text"), Json(annotation.text)},
        {QStringLiteral("kind"), Json(rawValue(annotation.kind))},
    });
}

// The braces fill the fields by position, so these reads must stay in the order in which
// Annotation declares them: index, text, kind.
CritiqueRecord::Annotation annotationFrom(const QJsonValue &value)
{
    const QJsonObject object = json::asObject(value);
    return CritiqueRecord::Annotation{
        json::requireInteger(object, QStringLiteral("paragraphIndex")),
        json::requireString(object, QStringLiteral("text")),
        json::requireEnum<CritiqueRecord::Annotation::Kind>(object, QStringLiteral("kind")),
    };
}

} // namespace

QByteArray CritiqueRecord::encoded() const
{
    Json object = Json::object();
    object.insert(QStringLiteral("id"), Json(uuidText(id)));
    object.insert(QStringLiteral("draftID"), Json(uuidText(draftID)));
    // The text form holds whole seconds, so a time with a fraction, such as 10:00:00.250, does not
    // come back equal to the one that was encoded.
    object.insert(QStringLiteral("createdAt"), sidefile::isoDate(createdAt));
    object.insert(QStringLiteral("openingHook"), Json(openingHook));
    object.insertIfPresent(QStringLiteral("disengagementParagraph"), disengagementParagraph);
    object.insertIfPresent(QStringLiteral("disengagementReason"), disengagementReason);
    object.insert(QStringLiteral("centralArgument"), Json(centralArgument));
    object.insertIfPresent(QStringLiteral("recipientSimulation"), recipientSimulation);
    // A score of 0.0 is written as a number and only an empty optional leaves the key out, so
    // "scored zero" and "not scored" stay distinct.
    object.insertIfPresent(QStringLiteral("numericScore"), numericScore);
    object.insert(QStringLiteral("fullCritiqueMarkdown"), Json(fullCritiqueMarkdown));
    Json list = Json::array();
    for (const Annotation &annotation : annotations)
        list.append(annotationJson(annotation));
    // Written even when there are no annotations, as an empty array, because decoded() requires
    // the key.
    object.insert(QStringLiteral("annotations"), std::move(list));
    return writeJson(object, sidefile::writeOptions);
}

CritiqueRecord CritiqueRecord::decoded(QByteArrayView bytes)
{
    const QJsonObject object = json::asObject(json::parse(bytes));
    CritiqueRecord record;
    record.id = json::requireUuid(object, QStringLiteral("id"));
    record.draftID = json::requireUuid(object, QStringLiteral("draftID"));
    record.createdAt = sidefile::requireIsoDate(object, QStringLiteral("createdAt"));
    record.openingHook = json::requireString(object, QStringLiteral("openingHook"));
    record.disengagementParagraph = json::optionalInteger(object, QStringLiteral("disengagementParagraph"));
    record.disengagementReason = json::optionalString(object, QStringLiteral("disengagementReason"));
    record.centralArgument = json::requireString(object, QStringLiteral("centralArgument"));
    record.recipientSimulation = json::optionalString(object, QStringLiteral("recipientSimulation"));
    record.numericScore = json::optionalDouble(object, QStringLiteral("numericScore"));
    record.fullCritiqueMarkdown = json::requireString(object, QStringLiteral("fullCritiqueMarkdown"));
    for (const CritiqueRecord::Annotation &annotation :
         json::arrayOf<Annotation>(json::required(object, QStringLiteral("annotations")), annotationFrom))
        record.annotations.append(annotation);
    return record;
}

} // namespace scrivet
