/*
 * Holds the logic of an audit: choosing which requirements to send, taking in verdicts, answering
 * lookups and turning the result into JSON and back. selectRequirements and hashBody supply the
 * fields that say what is audited; apply then adds verdicts to items and links one at a time until
 * a completion overwrites the whole object. Requirements are matched by id and links by an
 * identity built from their two steps, so a verdict is found without knowing its position. toJson
 * and fromJson must agree on their key names, and decoded wraps the reader for stored text.
 */
#include "brief/engine/RequirementsAudit.h"

#include "brief/engine/RequirementsAuditPartial.h"
#include "core/JsonRead.h"
#include "core/ReferenceDate.h"

#include <QCryptographicHash>
#include <algorithm>

namespace scrivet {

using namespace Qt::StringLiterals;

namespace {

Json paragraphsJson(const std::vector<qint64> &paragraphs)
{
    Json::Array numbers;
    numbers.reserve(paragraphs.size());
    for (qint64 paragraph : paragraphs)
        numbers.emplace_back(paragraph);
    return Json::array(std::move(numbers));
}

// A missing key throws rather than giving an empty list, so a stored verdict without evidence must
// still carry an empty array.
std::vector<qint64> paragraphsFrom(const QJsonObject &object)
{
    return json::arrayOf<qint64>(json::required(object, u"paragraphs"_s), json::asInteger);
}

// Lowered and trimmed of spaces and tabs only.
QString linkStep(const QString &step)
{
    QStringView view(step);
    while (!view.isEmpty() && (view.front() == u' ' || view.front() == u'\t'))
        view = view.mid(1);
    while (!view.isEmpty() && (view.back() == u' ' || view.back() == u'\t'))
        view.chop(1);
    return view.toString().toLower();
}

// Looks for a marker anywhere in the group name and ignores letter case, so "Final Checklist" and
// "Self-Check items" both count as governing.
bool isGoverningGroup(const QString &group)
{
    const QString lowered = group.toLower();
    static const QStringList markers{u"self-check"_s, u"self check"_s, u"selfcheck"_s, u"checklist"_s, u"governing"_s};
    return std::any_of(markers.begin(), markers.end(),
                       [&lowered](const QString &marker) { return lowered.contains(marker); });
}

} // namespace

Json RequirementsAudit::Item::toJson() const
{
    return Json::object({{u"id"_s, id},
                         {u"status"_s, rawValue(status)},
                         {u"paragraphs"_s, paragraphsJson(paragraphs)},
                         {u"reason"_s, reason}});
}

RequirementsAudit::Item RequirementsAudit::Item::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    // The braces fill the fields in the order the struct declares them, so reordering Item's
    // fields means reordering these reads too.
    return {json::requireString(o, u"id"_s), json::requireEnum<Status>(o, u"status"_s), paragraphsFrom(o),
            json::requireString(o, u"reason"_s)};
}

QString RequirementsAudit::Link::id() const
{
    return identity(from, to);
}

// Lets a link be recognised when its steps come back with other letter case or outer spaces:
// "Thesis" and "Evidence " give "thesis→evidence".
QString RequirementsAudit::Link::identity(const QString &from, const QString &to)
{
    return linkStep(from) + u'\u2192' + linkStep(to);
}

Json RequirementsAudit::Link::toJson() const
{
    return Json::object({{u"from"_s, from},
                         {u"to"_s, to},
                         {u"status"_s, rawValue(status)},
                         {u"paragraphs"_s, paragraphsJson(paragraphs)},
                         {u"reason"_s, reason}});
}

RequirementsAudit::Link RequirementsAudit::Link::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    return {json::requireString(o, u"from"_s), json::requireString(o, u"to"_s),
            json::requireEnum<LinkStatus>(o, u"status"_s), paragraphsFrom(o), json::requireString(o, u"reason"_s)};
}

QString RequirementsAudit::hashBody(const QString &body)
{
    // SHA-256 gives 32 bytes, so taking the first 16 stays within the digest. The text is hashed
    // unaltered, so one added space changes the result.
    const QByteArray digest = QCryptographicHash::hash(body.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.first(16).toHex());
}

// Drops formatting requirements first and applies the limit to what remains, so 70 requirements of
// which 15 are formatting leave 55, which are sent whole with none skipped.
RequirementsAudit::Selection RequirementsAudit::selectRequirements(const BriefChecklist &checklist)
{
    std::vector<BriefChecklist::Requirement> candidates;
    std::copy_if(checklist.requirements.begin(), checklist.requirements.end(), std::back_inserter(candidates),
                 [](const BriefChecklist::Requirement &requirement) { return !requirement.isFormatting; });
    const auto total = static_cast<qint64>(candidates.size());
    if (candidates.size() <= maxRequirements)
        return {std::move(candidates), 0};
    Selection selection;
    for (BriefChecklist::Requirement &requirement : candidates) {
        if (selection.requirements.size() == maxRequirements)
            break;
        if (isGoverningGroup(requirement.group))
            selection.requirements.push_back(std::move(requirement));
    }
    // Counts the non-governing requirements as well as governing ones past the limit: 80
    // candidates with 12 governing give 12 sent and 68 skipped.
    selection.skipped = total - static_cast<qint64>(selection.requirements.size());
    return selection;
}

std::map<RequirementsAudit::Status, qint64> RequirementsAudit::statusCounts() const
{
    // A status that no item has gets no entry, so a caller must treat an absent key as zero.
    std::map<Status, qint64> counts;
    for (const Item &entry : items)
        ++counts[entry.status];
    return counts;
}

// The pointer leads into items, so it may dangle once apply adds a verdict or replaces the audit;
// null means there is no verdict for that id.
const RequirementsAudit::Item *RequirementsAudit::item(const QString &id) const
{
    const auto found = std::find_if(items.begin(), items.end(), [&id](const Item &entry) { return entry.id == id; });
    return found == items.end() ? nullptr : &*found;
}

const RequirementsAudit::Link *RequirementsAudit::link(const QString &from, const QString &to) const
{
    const QString wanted = Link::identity(from, to);
    const auto found =
        std::find_if(links.begin(), links.end(), [&wanted](const Link &entry) { return entry.id() == wanted; });
    return found == links.end() ? nullptr : &*found;
}

std::vector<RequirementsAudit::RequirementGroup> RequirementsAudit::groups() const
{
    std::vector<RequirementGroup> grouped;
    // Groups appear in the order of their first requirement, even when their members are
    // scattered: A, B, A gives A with two and B with one.
    for (const BriefChecklist::Requirement &requirement : requirements) {
        auto found = std::find_if(grouped.begin(), grouped.end(),
                                  [&requirement](const RequirementGroup &g) { return g.group == requirement.group; });
        if (found == grouped.end())
            grouped.push_back({requirement.group, {requirement}});
        else
            found->requirements.push_back(requirement);
    }
    return grouped;
}

std::vector<std::pair<QString, QString>> RequirementsAudit::chainPairs() const
{
    std::vector<std::pair<QString, QString>> pairs;
    // Starting at 1 makes an empty or one-step chain give no pairs; three steps a, b, c give (a,
    // b) and (b, c).
    for (qsizetype i = 1; i < chain.size(); ++i)
        pairs.emplace_back(chain.at(i - 1), chain.at(i));
    return pairs;
}

void RequirementsAudit::apply(const RequirementsAuditPartial &partial)
{
    if (const Item *received = partial.asItem()) {
        auto found = std::find_if(items.begin(), items.end(),
                                  [received](const Item &entry) { return entry.id == received->id; });
        if (found == items.end())
            items.push_back(*received);
        else
            *found = *received;
    } else if (const Link *received = partial.asLink()) {
        // Links match by identity, so a repeated link whose steps differ in letter case replaces
        // the earlier verdict and brings its own spelling with it.
        const QString id = received->id();
        auto found = std::find_if(links.begin(), links.end(), [&id](const Link &entry) { return entry.id() == id; });
        if (found == links.end())
            links.push_back(*received);
        else
            *found = *received;
    } else if (const RequirementsAudit *completed = partial.asCompleted()) {
        *this = *completed;
    }
}

Json RequirementsAudit::toJson() const
{
    Json::Array requirementValues;
    for (const BriefChecklist::Requirement &requirement : requirements)
        requirementValues.push_back(requirement.toJson());
    Json::Array chainValues;
    for (const QString &step : chain)
        chainValues.emplace_back(step);
    Json::Array itemValues;
    for (const Item &entry : items)
        itemValues.push_back(entry.toJson());
    Json::Array linkValues;
    for (const Link &entry : links)
        linkValues.push_back(entry.toJson());
    Json object = Json::object({{u"requirements"_s, Json::array(std::move(requirementValues))},
                                {u"chain"_s, Json::array(std::move(chainValues))},
                                {u"items"_s, Json::array(std::move(itemValues))},
                                {u"links"_s, Json::array(std::move(linkValues))},
                                {u"createdAt"_s, ReferenceDate::secondsSinceEpoch(createdAt)},
                                {u"draftBodyHash"_s, draftBodyHash},
                                {u"isComplete"_s, isComplete}});
    // These two keys are written only when there is a value, and fromJson accordingly reads them
    // as optional.
    object.insertIfPresent(u"stopReason"_s, stopReason);
    object.insertIfPresent(u"skippedRequirementCount"_s, skippedRequirementCount);
    return object;
}

RequirementsAudit RequirementsAudit::fromJson(const QJsonValue &value)
{
    const QJsonObject o = json::asObject(value);
    // Reads into a fresh audit, so a throw part of the way through leaves the caller with no
    // half-filled result.
    RequirementsAudit audit;
    audit.requirements = json::arrayOf<BriefChecklist::Requirement>(json::required(o, u"requirements"_s),
                                                                    BriefChecklist::Requirement::fromJson);
    for (const QString &step : json::arrayOf<QString>(json::required(o, u"chain"_s), json::asString))
        audit.chain.append(step);
    audit.items = json::arrayOf<Item>(json::required(o, u"items"_s), Item::fromJson);
    audit.links = json::arrayOf<Link>(json::required(o, u"links"_s), Link::fromJson);
    audit.createdAt = json::requireDate(o, u"createdAt"_s);
    audit.draftBodyHash = json::requireString(o, u"draftBodyHash"_s);
    audit.isComplete = json::requireBool(o, u"isComplete"_s);
    audit.stopReason = json::optionalString(o, u"stopReason"_s);
    audit.skippedRequirementCount = json::optionalInteger(o, u"skippedRequirementCount"_s);
    return audit;
}

std::optional<RequirementsAudit> RequirementsAudit::decoded(QByteArrayView utf8)
{
    // The try covers both the parse and the field reads, so malformed text and a missing key end
    // the same way; other exceptions pass through.
    try {
        return fromJson(json::parse(utf8));
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

} // namespace scrivet
