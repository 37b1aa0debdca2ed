/*
 * Converts a rubric line to JSON and back and matches a level name against a rubric's own list.
 * Matching compares normalised copies of both sides but returns the listed spelling, so callers
 * get a name that exists in the rubric.
 */
#include "model/critique/CritiqueRubricLine.h"

#include "core/JsonRead.h"

namespace scrivet {

using namespace Qt::StringLiterals;

namespace {

QString normalisedLevel(const QString &text)
{
    QString lowered = text.toLower();
    QString result;
    result.reserve(lowered.size());
    for (QChar c : lowered) {
        // The minus sign, en dash and em dash all become a plain hyphen, and white space is
        // dropped. "A −" and "a-" therefore both end as "a-".
        if (c == u'\u2212' || c == u'\u2013' || c == u'\u2014')
            result += u'-';
        else if (!c.isSpace())
            result += c;
    }
    return result;
}

} // namespace

Json CritiqueRubricLine::toJson() const
{
    Json::Array indexes;
    for (qint64 p : paragraphs)
        indexes.emplace_back(p);
    return Json::object({{u"id"_s, id},
                         {u"name"_s, name},
                         {u"level"_s, level},
                         {u"paragraphs"_s, Json::array(std::move(indexes))},
                         {u"evidence"_s, evidence},
                         {u"nextLevel"_s, nextLevel}});
}

CritiqueRubricLine CritiqueRubricLine::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    // Filled by position, so the order must follow the struct's members; five of the six are
    // strings that could be swapped unnoticed.
    return {json::requireString(o, u"id"_s),
            json::requireString(o, u"name"_s),
            json::requireString(o, u"level"_s),
            json::arrayOf<qint64>(json::required(o, u"paragraphs"_s), json::asInteger),
            json::requireString(o, u"evidence"_s),
            json::requireString(o, u"nextLevel"_s)};
}

std::optional<QString> CritiqueRubricLine::matchLevel(const QString &level, const QStringList &levelNames)
{
    const QString wanted = normalisedLevel(level);
    // If two listed names normalise to the same text, the earlier one wins.
    for (const QString &name : levelNames) {
        if (normalisedLevel(name) == wanted)
            return name;
    }
    return std::nullopt;
}

} // namespace scrivet
