/*
 * Compares mentor turns and reads tagged elements out of reply text. The readers build a fresh
 * element search over the whole text passed in, and an element without its closing mark counts as
 * absent. The sufficiency reader hands the opening tag to the level reader and supplies the
 * fallback level itself. Streamed replies go to a separate parser that receives ownership of the
 * event source.
 */
#include "discovery/DiscoveryTurn.h"

#include "discovery/DiscoveryPartial.h"
#include "discovery/DiscoveryTurnParser.h"
#include "discovery/GrowingElement_p.h"
#include "llm/PartialStream.h"

namespace scrivet {

namespace {

bool canonicallyEqual(const QString &a, const QString &b)
{
    // The plain comparison comes first so that identical strings skip normalisation. An e followed
    // by U+0301 equals the single character U+00E9.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool canonicallyEqual(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // An absent value equals only another absent one, not an empty string.
    return a.has_value() == b.has_value() && (!a || canonicallyEqual(*a, *b));
}

bool canonicallyEqual(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!canonicallyEqual(a[i], b[i]))
            return false;
    }
    return true;
}

} // namespace

bool operator==(const DiscoveryTurn &a, const DiscoveryTurn &b)
{
    return canonicallyEqual(a.followUp, b.followUp) && a.sufficiency == b.sufficiency &&
        canonicallyEqual(a.sufficiencyReason, b.sufficiencyReason) && a.currentBeat == b.currentBeat &&
        canonicallyEqual(a.proposedObjective, b.proposedObjective) &&
        canonicallyEqual(a.elevatedFragments, b.elevatedFragments);
}

const DiscoveryTurn &DiscoveryTurn::empty()
{
    static const DiscoveryTurn turn;
    return turn;
}

std::unique_ptr<PartialStream<DiscoveryPartial>> DiscoveryTurn::parseStream(std::unique_ptr<LLMStream> events)
{
    return PartialStream<DiscoveryPartial>::parse(std::move(events), DiscoveryTurnParser());
}

std::optional<QString> DiscoveryTurn::extractTag(QStringView text, QStringView name)
{
    detail::GrowingElement element = detail::GrowingElement::tag(name);
    if (!element.advance(text))
        return std::nullopt;
    // An element with nothing but white space inside gives an empty string, which differs from the
    // nullopt of a missing element.
    return element.content(text).trimmed().toString();
}

std::optional<std::pair<InterviewSufficiency, QString>> DiscoveryTurn::parseSufficiency(QStringView text)
{
    // The first mark leaves out the ">" so that attributes may follow the name.
    detail::GrowingElement element(
        {QStringLiteral("<sufficiency"), QStringLiteral(">"), QStringLiteral("</sufficiency>")}, 0);
    if (!element.advance(text))
        return std::nullopt;
    const InterviewSufficiency level = parseLevel(element.opening(text)).value_or(InterviewSufficiency::insufficient);
    return std::pair{level, element.content(text).trimmed().toString()};
}

// For "<sufficiency level=' Insufficient '>" the quotes become double, the value between them is
// trimmed and lowercased, and "insufficient" is looked up. A missing attribute, an unclosed quote
// or an unknown value gives nullopt, leaving the default to the caller.
std::optional<InterviewSufficiency> DiscoveryTurn::parseLevel(QStringView openingTag)
{
    QString tag = openingTag.toString();
    tag.replace(u'\'', u'"');
    const QString attribute = QStringLiteral("level=\"");
    const qsizetype start = tag.indexOf(attribute);
    if (start < 0)
        return std::nullopt;
    const qsizetype valueStart = start + attribute.size();
    const qsizetype valueEnd = tag.indexOf(u'"', valueStart);
    if (valueEnd < 0)
        return std::nullopt;
    return enumFromRaw<InterviewSufficiency>(
        QStringView(tag).sliced(valueStart, valueEnd - valueStart).trimmed().toString().toLower());
}

QStringList DiscoveryTurn::extractAllTags(QStringView text, QStringView name)
{
    QStringList found;
    detail::GrowingElement element = detail::GrowingElement::tag(name);
    while (element.advance(text)) {
        const QStringView value = element.content(text).trimmed();
        if (!value.isEmpty())
            found.append(value.toString());
        // The next search begins just past this closing mark; without the new start the loop would
        // find the same element for ever. "<a> x </a><a></a>" gives one entry, "x".
        element = detail::GrowingElement::tag(name, element.end());
    }
    return found;
}

} // namespace scrivet
