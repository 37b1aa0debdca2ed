/*
 * Converts one mechanics item to JSON and back under the same seven keys. Paragraph and note are
 * optional in both directions, and the kind travels as its raw string.
 */
#include "model/critique/CritiqueMechanicsItem.h"

#include "core/JsonRead.h"

namespace scrivet {

using namespace Qt::StringLiterals;

Json CritiqueMechanicsItem::toJson() const
{
    Json object = Json::object({{u"number"_s, number}, {u"kind"_s, rawValue(kind)}});
    object.insertIfPresent(u"paragraph"_s, paragraph);
    object.insertIfPresent(u"note"_s, note);
    object.insert(u"quote"_s, quote);
    object.insert(u"issue"_s, issue);
    object.insert(u"fix"_s, fix);
    return object;
}

CritiqueMechanicsItem CritiqueMechanicsItem::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    // The values fill the struct by position, so their order must follow the member declarations.
    // Swapping quote, issue and fix would still compile.
    return {json::requireInteger(o, u"number"_s),     json::requireEnum<Kind>(o, u"kind"_s),
            json::optionalInteger(o, u"paragraph"_s), json::optionalString(o, u"note"_s),
            json::requireString(o, u"quote"_s),       json::requireString(o, u"issue"_s),
            json::requireString(o, u"fix"_s)};
}

} // namespace scrivet
