// Reading the tagged reply of the checklist request into a BriefChecklist.

#include "brief/engine/BriefExtractionService.h"
#include "brief/engine/XMLishScanner.h"
#include "core/Text.h"

#include <QSet>
#include <cmath>
#include <limits>

namespace scrivet {

namespace {

using Element = XMLishScanner::Element;

std::optional<QString> attribute(const Element &element, const QString &name)
{
    const auto found = element.attributes.constFind(name);
    if (found == element.attributes.cend())
        return std::nullopt;
    return *found;
}

// The attribute trimmed, or none when it is absent or blank.
std::optional<QString> trimmedAttribute(const Element &element, const QString &name)
{
    const std::optional<QString> value = attribute(element, name);
    if (!value)
        return std::nullopt;
    QString trimmed = text::trimmed(*value);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> nonBlank(QStringView text)
{
    QString trimmed = text::trimmed(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Tolerates a reply cut short: without a closing tag the body runs to the end, and without a `>`
// after the opening the rest is kept as it is. Text before the first checklist tag is dropped. The
// result is a view into the reply's text, so it must not outlive it.
QStringView checklistBody(QStringView reply)
{
    const QStringView opening = u"<checklist";
    const qsizetype start = reply.indexOf(opening);
    if (start < 0)
        return {};
    QStringView rest = reply.mid(start + opening.size());
    const qsizetype tagClose = rest.indexOf(u'>');
    if (tagClose >= 0)
        rest = rest.mid(tagClose + 1);
    const qsizetype end = rest.indexOf(u"</checklist>");
    return end >= 0 ? rest.first(end) : rest;
}

// Drops a budget without a key or without a readable bound; one bound is enough. Keys and parent
// keys are lower-cased alike, so a parent written Methods finds the budget keyed methods.
std::vector<BriefChecklist::SectionBudget> readBudgets(QStringView body)
{
    std::vector<BriefChecklist::SectionBudget> budgets;
    QSet<QString> keys;
    for (const Element &element : XMLishScanner::elements(u"budget", body)) {
        const std::optional<QString> key = trimmedAttribute(element, QStringLiteral("key"));
        if (!key)
            continue;
        BriefChecklist::SectionBudget budget;
        budget.key = key->toLower();
        budget.minWords = BriefExtractionService::parseInteger(attribute(element, QStringLiteral("min")));
        budget.maxWords = BriefExtractionService::parseInteger(attribute(element, QStringLiteral("max")));
        // Tested before the key is recorded, so an entry without bounds doesn't block a later one
        // with the same key.
        if (!budget.minWords && !budget.maxWords)
            continue;
        if (keys.contains(budget.key))
            continue;
        keys.insert(budget.key);
        // Falls back from the title attribute to the element's text, then to the key, so the title
        // is never blank.
        budget.title =
            trimmedAttribute(element, QStringLiteral("title")).value_or(nonBlank(element.inner).value_or(budget.key));
        budget.approximate = BriefExtractionService::parseFlag(attribute(element, QStringLiteral("approximate")));
        if (const auto parent = trimmedAttribute(element, QStringLiteral("parent")))
            budget.parentKey = parent->toLower();
        budgets.push_back(std::move(budget));
    }
    return budgets;
}

std::vector<BriefChecklist::Requirement> readRequirements(QStringView body)
{
    std::vector<BriefChecklist::Requirement> requirements;
    QSet<QString> seen;
    for (const Element &element : XMLishScanner::elements(u"requirement", body)) {
        const std::optional<QString> text = nonBlank(element.inner);
        if (!text)
            continue;
        // Duplicates are judged on the comparison text, but what is stored is the first wording,
        // with its own group.
        const QString comparison = requirementComparisonText(*text);
        if (seen.contains(comparison))
            continue;
        seen.insert(comparison);
        // Numbered from what has been kept, so ids have no gaps: if the second of three is a
        // duplicate, the others become R1 and R2.
        requirements.push_back(
            {QStringLiteral("R") + QString::number(requirements.size() + 1),
             trimmedAttribute(element, QStringLiteral("group")).value_or(QStringLiteral("Requirements")), *text,
             BriefExtractionService::parseFlag(attribute(element, QStringLiteral("formatting")))});
    }
    return requirements;
}

bool isBlankOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// "16.7", "16.7%" or " 25 "; none for anything that is not a finite number.
std::optional<double> readWeight(const std::optional<QString> &raw)
{
    if (!raw)
        return std::nullopt;
    QString value = *raw;
    value.remove(u'%');
    qsizetype start = 0;
    qsizetype end = value.size();
    while (start < end && isBlankOrTab(value.at(start)))
        ++start;
    while (end > start && isBlankOrTab(value.at(end - 1)))
        --end;
    value = value.mid(start, end - start);
    if (value.isEmpty() || value.front().isSpace() || value.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double weight = value.toDouble(&ok);
    // A weight that is not finite could not be stored as JSON.
    if (!ok || !std::isfinite(weight))
        return std::nullopt;
    return weight;
}

// Only the first child with the tag is read; if that one is blank the result is none, even when a
// later one has text.
std::optional<QString> firstChildText(QStringView inner, QStringView tag)
{
    const QList<Element> children = XMLishScanner::elements(tag, inner);
    if (children.isEmpty())
        return std::nullopt;
    return nonBlank(children.first().inner);
}

std::vector<BriefChecklist::RubricCriterion> readCriteria(QStringView body)
{
    std::vector<BriefChecklist::RubricCriterion> criteria;
    QSet<QString> ids;
    for (const Element &element : XMLishScanner::elements(u"criterion", body)) {
        const std::optional<QString> name = trimmedAttribute(element, QStringLiteral("name"));
        if (!name)
            continue;
        // Counted from the criteria kept so far. It names a criterion whose slug is empty, as in
        // C1, and tells equal ids apart.
        const QString position = QString::number(criteria.size() + 1);
        QString id = BriefExtractionService::slug(*name);
        if (id.isEmpty())
            id = QStringLiteral("C") + position;
        // Two criteria named Structure both stay, with ids structure and structure-2. It loops
        // because the suffixed id can itself be taken, and then the suffix is added again.
        while (ids.contains(id))
            id += u'-' + position;
        ids.insert(id);
        criteria.push_back({id, *name, readWeight(attribute(element, QStringLiteral("weight"))),
                            firstChildText(element.inner, u"top"), firstChildText(element.inner, u"expected"),
                            trimmedAttribute(element, QStringLiteral("short"))});
    }
    return criteria;
}

// The non-blank children named `child` of the first element named `parent`.
QStringList readSequence(QStringView body, QStringView parent, QStringView child)
{
    const QList<Element> parents = XMLishScanner::elements(parent, body);
    QStringList items;
    if (parents.isEmpty())
        return items;
    for (const Element &element : XMLishScanner::elements(child, parents.first().inner)) {
        if (auto text = nonBlank(element.inner))
            items.append(*text);
    }
    return items;
}

std::vector<BriefChecklist::GlossaryTerm> readGlossary(QStringView body)
{
    std::vector<BriefChecklist::GlossaryTerm> glossary;
    QSet<QString> names;
    for (const Element &element : XMLishScanner::elements(u"term", body)) {
        const std::optional<QString> term = trimmedAttribute(element, QStringLiteral("name"));
        const std::optional<QString> definition = nonBlank(element.inner);
        // The first definition of a term wins, and case is ignored: APA and apa are one entry,
        // stored under the spelling that came first.
        if (!term || !definition || names.contains(term->toLower()))
            continue;
        names.insert(term->toLower());
        glossary.push_back({*term, *definition});
    }
    return glossary;
}

} // namespace

// Gives none both when there is no checklist tag and when nothing usable was read, so a caller
// can't tell the two apart. The parts are read independently, so one that yields nothing doesn't
// stop the rest.
std::optional<BriefChecklist> BriefExtractionService::parseChecklist(QStringView reply)
{
    if (!reply.contains(u"<checklist"))
        return std::nullopt;
    const QStringView body = checklistBody(reply);
    BriefChecklist checklist;
    const QList<Element> limits = XMLishScanner::elements(u"word_limit", body);
    if (!limits.isEmpty()) {
        // A limit without a readable number leaves `wordLimit` unset but may still keep its scope,
        // which isn't enough on its own to count as a checklist.
        checklist.wordLimit = parseInteger(limits.first().inner);
        checklist.wordLimitScope = trimmedAttribute(limits.first(), QStringLiteral("scope"));
    }
    checklist.sectionBudgets = readBudgets(body);
    checklist.requirements = readRequirements(body);
    checklist.rubric = readCriteria(body);
    checklist.rubricLevels = readSequence(body, u"levels", u"level");
    checklist.traceabilityChain = readSequence(body, u"chain", u"link");
    checklist.glossary = readGlossary(body);
    const QList<Element> readers = XMLishScanner::elements(u"reader", body);
    if (!readers.isEmpty())
        checklist.reader = nonBlank(readers.first().inner);
    if (isEmpty(checklist))
        return std::nullopt;
    return checklist;
}

// Takes the first run of digits after dropping commas: 2,500 words gives 2500 and 1,000-1,500
// gives 1000. A 0 is returned as a number, not as none.
std::optional<qint64> BriefExtractionService::parseInteger(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString digits = *text;
    digits.remove(u',');
    const QList<uint> codePoints = digits.toUcs4();
    qsizetype i = 0;
    while (i < codePoints.size() && !QChar::isNumber(codePoints.at(i)))
        ++i;
    if (i == codePoints.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < codePoints.size() && QChar::isNumber(codePoints.at(i)); ++i) {
        const uint c = codePoints.at(i);
        // A numeric character that isn't an ASCII digit, such as a superscript two, voids the
        // whole number, even after valid digits.
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = int(c - '0');
        // Checked before multiplying, so a value past 64 bits is refused
        // rather than wrapped.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

bool BriefExtractionService::parseFlag(const std::optional<QString> &value)
{
    if (!value)
        return false;
    const QString lowered = value->toLower();
    return lowered == u"true" || lowered == u"yes" || lowered == u"1";
}

// Runs of other characters collapse into one hyphen, and hyphens at the ends go: Use of Evidence
// (APA) becomes use-of-evidence-apa. A text without letters or digits gives an empty slug, which
// the caller has to replace.
QString BriefExtractionService::slug(QStringView text)
{
    QString slug;
    // Walks code points, not UTF-16 units, so a letter outside the basic plane isn't split into
    // two surrogates and lost.
    for (uint c : text.toString().toLower().toUcs4()) {
        if (QChar::isLetterOrNumber(c)) {
            slug += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        } else if (!slug.endsWith(u'-')) {
            slug += u'-';
        }
    }
    while (slug.startsWith(u'-'))
        slug.remove(0, 1);
    while (slug.endsWith(u'-'))
        slug.chop(1);
    return slug;
}

// Scope and rubric levels are left out of the test, so a reply with only those counts as empty.
bool BriefExtractionService::isEmpty(const BriefChecklist &checklist)
{
    return !checklist.wordLimit && checklist.sectionBudgets.empty() && checklist.requirements.empty() &&
        checklist.rubric.empty() && checklist.traceabilityChain.isEmpty() && checklist.glossary.empty() &&
        !checklist.reader;
}

} // namespace scrivet
