/*
 * Converts a checklist to and from JSON and folds the checklists of several documents into one.
 * Each nested type writes and reads itself, and the checklist's own toJson and fromJson assemble
 * them. Merging starts at mergedOverDocuments, which sorts the sources, reduces reference
 * documents to their contribution and calls merged once for each further one. The accumulated side
 * wins every conflict, so the sort order decides whose values survive. The merge functions return
 * new values and leave their operands unchanged.
 */
#include "model/brief/BriefChecklist.h"

#include "core/JsonRead.h"
#include "core/Text.h"
#include "model/brief/RubricShortName.h"

#include <QSet>
#include <algorithm>

namespace scrivet {

using namespace Qt::StringLiterals;

namespace {

Json stringArray(const QStringList &strings)
{
    Json::Array items;
    for (const QString &s : strings)
        items.emplace_back(s);
    return Json::array(std::move(items));
}

QStringList asStringList(const QJsonValue &value)
{
    QStringList strings;
    for (const QJsonValue &item : json::asArray(value))
        strings.append(json::asString(item));
    return strings;
}

template <typename T>
Json arrayOfValues(const std::vector<T> &values)
{
    Json::Array items;
    for (const T &value : values)
        items.push_back(value.toJson());
    return Json::array(std::move(items));
}

template <typename T>
std::vector<T> valuesFrom(const QJsonObject &object, const QString &key)
{
    return json::arrayOf<T>(json::required(object, key), [](const QJsonValue &v) { return T::fromJson(v); });
}

// Returns the id itself when it is free, else the first free one counting from 2. With "r1" and
// "r1-2" taken, "r1" becomes "r1-3". The caller must add the result to the taken set, or the next
// clash gets the same id.
QString uniqueRequirementID(const QString &id, const QSet<QString> &taken)
{
    if (!taken.contains(id))
        return id;
    for (qint64 suffix = 2;; ++suffix) {
        const QString candidate = id + u'-' + QString::number(suffix);
        if (!taken.contains(candidate))
            return candidate;
    }
}

} // namespace

Json BriefChecklist::SectionBudget::toJson() const
{
    Json object = Json::object({{u"key"_s, key}, {u"title"_s, title}});
    object.insertIfPresent(u"minWords"_s, minWords);
    object.insertIfPresent(u"maxWords"_s, maxWords);
    object.insert(u"approximate"_s, approximate);
    object.insertIfPresent(u"parentKey"_s, parentKey);
    object.insertIfPresent(u"matchedHeading"_s, matchedHeading);
    return object;
}

BriefChecklist::SectionBudget BriefChecklist::SectionBudget::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    // The values are matched to members by position, so their order must follow the declaration in
    // the struct. minWords and maxWords share a type, so swapping them would still compile.
    return {json::requireString(o, u"key"_s),
            json::requireString(o, u"title"_s),
            json::optionalInteger(o, u"minWords"_s),
            json::optionalInteger(o, u"maxWords"_s),
            json::requireBool(o, u"approximate"_s),
            json::optionalString(o, u"parentKey"_s),
            json::optionalString(o, u"matchedHeading"_s)};
}

Json BriefChecklist::Requirement::toJson() const
{
    return Json::object({{u"id"_s, id}, {u"group"_s, group}, {u"text"_s, text}, {u"isFormatting"_s, isFormatting}});
}

BriefChecklist::Requirement BriefChecklist::Requirement::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    return {json::requireString(o, u"id"_s), json::requireString(o, u"group"_s), json::requireString(o, u"text"_s),
            json::requireBool(o, u"isFormatting"_s)};
}

QString BriefChecklist::RubricCriterion::resolvedShortName() const
{
    if (shortName && !text::isBlank(*shortName))
        return text::trimmed(*shortName);
    return rubric::deriveShortName(name);
}

Json BriefChecklist::RubricCriterion::toJson() const
{
    Json object = Json::object({{u"id"_s, id}, {u"name"_s, name}});
    object.insertIfPresent(u"weight"_s, weight);
    object.insertIfPresent(u"topDescriptor"_s, topDescriptor);
    object.insertIfPresent(u"expectedDescriptor"_s, expectedDescriptor);
    object.insertIfPresent(u"shortName"_s, shortName);
    return object;
}

BriefChecklist::RubricCriterion BriefChecklist::RubricCriterion::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    return {json::requireString(o, u"id"_s),
            json::requireString(o, u"name"_s),
            json::optionalDouble(o, u"weight"_s),
            json::optionalString(o, u"topDescriptor"_s),
            json::optionalString(o, u"expectedDescriptor"_s),
            json::optionalString(o, u"shortName"_s)};
}

Json BriefChecklist::GlossaryTerm::toJson() const
{
    return Json::object({{u"term"_s, term}, {u"definition"_s, definition}});
}

BriefChecklist::GlossaryTerm BriefChecklist::GlossaryTerm::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    return {json::requireString(o, u"term"_s), json::requireString(o, u"definition"_s)};
}

Json BriefChecklist::toJson() const
{
    Json object = Json::object();
    object.insertIfPresent(u"wordLimit"_s, wordLimit);
    object.insertIfPresent(u"wordLimitScope"_s, wordLimitScope);
    object.insert(u"sectionBudgets"_s, arrayOfValues(sectionBudgets));
    object.insert(u"requirements"_s, arrayOfValues(requirements));
    object.insert(u"rubric"_s, arrayOfValues(rubric));
    object.insert(u"rubricLevels"_s, stringArray(rubricLevels));
    object.insert(u"traceabilityChain"_s, stringArray(traceabilityChain));
    object.insert(u"glossary"_s, arrayOfValues(glossary));
    object.insertIfPresent(u"reader"_s, reader);
    return object;
}

// The six lists are read as required keys, so an empty list must still be present; toJson keeps to
// this by writing them even when empty. The word limit, its scope and the reader are optional.
BriefChecklist BriefChecklist::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    BriefChecklist checklist;
    checklist.wordLimit = json::optionalInteger(o, u"wordLimit"_s);
    checklist.wordLimitScope = json::optionalString(o, u"wordLimitScope"_s);
    checklist.sectionBudgets = valuesFrom<SectionBudget>(o, u"sectionBudgets"_s);
    checklist.requirements = valuesFrom<Requirement>(o, u"requirements"_s);
    checklist.rubric = valuesFrom<RubricCriterion>(o, u"rubric"_s);
    checklist.rubricLevels = asStringList(json::required(o, u"rubricLevels"_s));
    checklist.traceabilityChain = asStringList(json::required(o, u"traceabilityChain"_s));
    checklist.glossary = valuesFrom<GlossaryTerm>(o, u"glossary"_s);
    checklist.reader = json::optionalString(o, u"reader"_s);
    return checklist;
}

// Can throw JsonError: a criterion's weight is a double, and a number that is not finite cannot be
// written. Callers that must not fail have to catch it.
QByteArray BriefChecklist::encoded() const
{
    return writeJson(toJson());
}

std::optional<BriefChecklist> BriefChecklist::decoded(QByteArrayView utf8)
{
    return json::tryDecode<BriefChecklist>(utf8, [](const QJsonValue &v) { return fromJson(v); });
}

// Everything not copied here stays at its default, so section budgets, requirements, rubric
// entries and the reader of a reference text do not reach the merged checklist.
BriefChecklist BriefChecklist::referenceContribution() const
{
    BriefChecklist reduced;
    reduced.wordLimit = wordLimit;
    reduced.wordLimitScope = wordLimitScope;
    reduced.glossary = glossary;
    return reduced;
}

// Collects letters and digits into a run and closes the run at any other character. "Max. 1,500
// words!" gives "max 1 500 words", which differs from "max 1500 words" because the comma splits
// the number. Texts without a letter or digit all give the empty string and so compare equal.
QString requirementComparisonText(QStringView text)
{
    QStringList runs;
    QString run;
    // Walks whole code points, not UTF-16 units, so a letter outside the basic plane is tested as
    // one character and not as two surrogate halves.
    for (char32_t c : text.toString().toLower().toUcs4()) {
        if (QChar::isLetterOrNumber(c)) {
            run += QString::fromUcs4(&c, 1);
        } else if (!run.isEmpty()) {
            runs.append(run);
            run.clear();
        }
    }
    // A run that reaches the end of the text has no separator after it to close it.
    if (!run.isEmpty())
        runs.append(run);
    return runs.join(u' ');
}

// Values already present win and the next checklist only fills gaps or appends, so a.merged(b) and
// b.merged(a) can differ.
BriefChecklist BriefChecklist::merged(const BriefChecklist &next) const
{
    BriefChecklist result = *this;
    // Each of these is filled on its own, so the limit can come from one document and its scope or
    // the reader from a later one.
    if (!result.wordLimit)
        result.wordLimit = next.wordLimit;
    if (!result.wordLimitScope)
        result.wordLimitScope = next.wordLimitScope;
    if (!result.reader)
        result.reader = next.reader;

    // Looks keys up in this checklist's list, not in the growing result: a budget is skipped only
    // when its key was here before the merge. The rubric and glossary loops below work the same
    // way.
    for (const SectionBudget &budget : next.sectionBudgets) {
        const bool known = std::any_of(sectionBudgets.begin(), sectionBudgets.end(),
                                       [&](const SectionBudget &b) { return b.key == budget.key; });
        if (!known)
            result.sectionBudgets.push_back(budget);
    }

    // The text alone decides whether a requirement is a duplicate; ids only have to end up
    // distinct. If "r1" is here and next brings "r1" with another text, it is added as "r1-2".
    // Both sets grow inside the loop, so repeats within next are caught too.
    QSet<QString> seenTexts;
    QSet<QString> takenIDs;
    for (const Requirement &requirement : requirements) {
        seenTexts.insert(requirementComparisonText(requirement.text));
        takenIDs.insert(requirement.id);
    }
    for (const Requirement &requirement : next.requirements) {
        const QString comparison = requirementComparisonText(requirement.text);
        if (seenTexts.contains(comparison))
            continue;
        seenTexts.insert(comparison);
        Requirement kept = requirement;
        kept.id = uniqueRequirementID(requirement.id, takenIDs);
        takenIDs.insert(kept.id);
        result.requirements.push_back(kept);
    }

    for (const RubricCriterion &criterion : next.rubric) {
        const bool known =
            std::any_of(rubric.begin(), rubric.end(), [&](const RubricCriterion &c) { return c.id == criterion.id; });
        if (!known)
            result.rubric.push_back(criterion);
    }

    // These two lists are taken whole or not at all. Appending would mix the entries of two
    // documents in one list.
    if (result.rubricLevels.isEmpty())
        result.rubricLevels = next.rubricLevels;
    if (result.traceabilityChain.isEmpty())
        result.traceabilityChain = next.traceabilityChain;

    // Terms match without regard to case, but spaces and punctuation count. The definition already
    // here is kept.
    QSet<QString> seenTerms;
    for (const GlossaryTerm &term : glossary)
        seenTerms.insert(term.term.toLower());
    for (const GlossaryTerm &term : next.glossary) {
        if (!seenTerms.contains(term.term.toLower()))
            result.glossary.push_back(term);
    }
    return result;
}

// A heading already set on this checklist stays; only budgets without one look in the previous
// checklist. Budgets that exist only there are not brought back.
BriefChecklist BriefChecklist::keepingMatchedHeadings(const BriefChecklist &previous) const
{
    BriefChecklist result = *this;
    for (SectionBudget &budget : result.sectionBudgets) {
        if (budget.matchedHeading)
            continue;
        // Requires a heading as well as the key, so an entry with the same key but no heading does
        // not end the search.
        const auto earlier =
            std::find_if(previous.sectionBudgets.begin(), previous.sectionBudgets.end(),
                         [&](const SectionBudget &b) { return b.key == budget.key && b.matchedHeading; });
        if (earlier != previous.sectionBudgets.end())
            budget.matchedHeading = earlier->matchedHeading;
    }
    return result;
}

// Takes the list by value because it sorts it. With a prompt limit of 1500 and a rubric limit of
// 2000 the result is 1500, even when the rubric is older, since role is compared before date. If
// the prompt states no limit, 2000 fills the gap.
std::optional<BriefChecklist> BriefChecklist::mergedOverDocuments(std::vector<BriefChecklistSource> documents)
{
    std::stable_sort(documents.begin(), documents.end(),
                     [](const BriefChecklistSource &a, const BriefChecklistSource &b) {
                         // Compares the enum values themselves, so the order in which BriefRole
                         // declares its cases sets the precedence.
                         if (a.role != b.role)
                             return a.role < b.role;
                         return a.createdAt < b.createdAt;
                     });
    std::optional<BriefChecklist> accumulated;
    for (const BriefChecklistSource &document : documents) {
        if (!document.checklist)
            continue;
        const BriefChecklist contribution =
            document.role == BriefRole::reference ? document.checklist->referenceContribution() : *document.checklist;
        // The first contribution is taken as it is; merging starts with the second. A reference
        // document alone is therefore enough to give a checklist.
        accumulated = accumulated ? accumulated->merged(contribution) : contribution;
    }
    return accumulated;
}

} // namespace scrivet
