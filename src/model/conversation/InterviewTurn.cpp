/*
 * Defines how an interview turn is described to the store, created, numbered, and read back
 * through typed accessors. Speaker and sufficiency are kept as raw strings, and the two lists as
 * JSON array text, so the getters convert on each call. The list accessors share one pair of
 * helpers for writing and reading that text. Unreadable stored text gives an absent or empty
 * result, depending on the getter.
 */
#include "model/conversation/InterviewTurn.h"

#include "core/JsonRead.h"
#include "core/Uuid.h"
#include "model/project/Project.h"

#include <algorithm>

namespace scrivet {

using namespace Qt::StringLiterals;

namespace {

// An empty list becomes an empty array, not empty text, so it can be read back as a list.
QString stringArrayText(const QStringList &strings)
{
    Json::Array items;
    for (const QString &s : strings)
        items.emplace_back(s);
    return QString::fromUtf8(writeJson(Json::array(std::move(items))));
}

// Text that cannot be decoded gives no value. hiddenPromptIDs turns that into an empty list, while
// elevatedFragmentsRaw passes it on.
std::optional<QStringList> stringArrayFromText(const QString &text)
{
    return json::tryDecode<QStringList>(text.toUtf8(), [](const QJsonValue &value) {
        QStringList strings;
        for (const QJsonValue &item : json::asArray(value))
            strings.append(json::asString(item));
        return strings;
    });
}

} // namespace

const store::Entity &InterviewTurn::staticEntity()
{
    // Some names differ from their members: "speaker" maps to speakerRaw, and "hiddenPromptIDs"
    // and "elevatedFragmentsRaw" map to the private JSON fields. Renaming a member does not call
    // for changing its string.
    static const store::Entity entity = store::EntityBuilder<InterviewTurn>(u"InterviewTurn"_s)
                                            .field("speaker", &InterviewTurn::speakerRaw)
                                            .field("text", &InterviewTurn::text)
                                            .field("createdAt", &InterviewTurn::createdAt)
                                            .field("orderIndex", &InterviewTurn::orderIndex)
                                            .field("hiddenPromptIDs", &InterviewTurn::hiddenPromptIDsJSON)
                                            .field("sufficiencyRaw", &InterviewTurn::sufficiencyRaw)
                                            .field("promptID", &InterviewTurn::promptID)
                                            .field("elevatedFragmentsRaw", &InterviewTurn::elevatedFragmentsJSON)
                                            .ownedBy("project", &InterviewTurn::project)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(InterviewTurn)

InterviewTurn::InterviewTurn() = default;

// Hidden prompt identifiers are not a parameter, so a new turn starts with the field's default, an
// empty array. The project is also left for the caller to set.
InterviewTurn::InterviewTurn(InterviewSpeaker speaker, QString text, qint64 orderIndex, std::optional<QUuid> promptID,
                             const Clock &clock, std::optional<InterviewSufficiency> sufficiency,
                             std::optional<QStringList> elevatedFragments)
    : store::Record(newUuid())
{
    speakerRaw.load(rawValue(speaker));
    this->text.load(std::move(text));
    createdAt.load(clock.now());
    this->orderIndex.load(orderIndex);
    if (sufficiency)
        sufficiencyRaw.load(rawValue(*sufficiency));
    this->promptID.load(promptID);
    // A given but empty list is stored as an empty array, which is distinct from leaving the field
    // absent.
    if (elevatedFragments)
        elevatedFragmentsJSON.load(stringArrayText(*elevatedFragments));
}

std::optional<InterviewSpeaker> InterviewTurn::speaker() const
{
    return enumFromRaw<InterviewSpeaker>(speakerRaw());
}

std::optional<InterviewSufficiency> InterviewTurn::sufficiency() const
{
    if (!sufficiencyRaw())
        return std::nullopt;
    return enumFromRaw<InterviewSufficiency>(*sufficiencyRaw());
}

QList<QUuid> InterviewTurn::hiddenPromptIDs() const
{
    QList<QUuid> ids;
    // value_or returns the list by value, and the loop keeps it alive to the end. Dereferencing
    // the temporary optional here instead could leave the loop reading a destroyed list.
    for (const QString &text : stringArrayFromText(hiddenPromptIDsJSON()).value_or(QStringList{})) {
        // An entry that is not a readable identifier is skipped, so the result can be shorter than
        // the stored array.
        if (auto id = uuidFromText(text))
            ids.append(*id);
    }
    return ids;
}

void InterviewTurn::setHiddenPromptIDs(const QList<QUuid> &ids)
{
    QStringList texts;
    for (const QUuid &id : ids)
        texts.append(uuidText(id));
    hiddenPromptIDsJSON.set(stringArrayText(texts));
}

std::optional<QStringList> InterviewTurn::elevatedFragmentsRaw() const
{
    // No value can mean two things to the caller: the field is absent, or its text could not be
    // decoded.
    if (!elevatedFragmentsJSON())
        return std::nullopt;
    return stringArrayFromText(*elevatedFragmentsJSON());
}

void InterviewTurn::setElevatedFragmentsRaw(const std::optional<QStringList> &fragments)
{
    // Passing no value clears the field, while an empty list is written as an empty array.
    elevatedFragmentsJSON.set(fragments ? std::optional(stringArrayText(*fragments)) : std::nullopt);
}

qint64 InterviewTurn::nextOrderIndex(const Project &project)
{
    // Starting at 0 covers a project without turns. Repeated indexes do no harm: 0, 1 and 1 give
    // 2. The number is not reserved, so the new turn has to join the project before the next call.
    qint64 next = 0;
    for (const InterviewTurn *turn : project.interviewTurns())
        next = std::max(next, turn->orderIndex() + 1);
    return next;
}

} // namespace scrivet
