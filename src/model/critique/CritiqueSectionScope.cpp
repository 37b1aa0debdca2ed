/*
 * Converts a section scope to and from a JSON object with three keys, and reads strictly so that a
 * scope cannot load with half its paragraph range missing.
 */
#include "model/critique/CritiqueSectionScope.h"

#include "core/JsonRead.h"

namespace scrivet {

using namespace Qt::StringLiterals;

Json CritiqueSectionScope::toJson() const
{
    return Json::object(
        {{u"title"_s, title}, {u"firstParagraph"_s, firstParagraph}, {u"lastParagraph"_s, lastParagraph}});
}

CritiqueSectionScope CritiqueSectionScope::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    return {json::requireString(o, u"title"_s), json::requireInteger(o, u"firstParagraph"_s),
            json::requireInteger(o, u"lastParagraph"_s)};
}

} // namespace scrivet
