#include "discovery/TagText.h"

#include "discovery/GrowingElement_p.h"

namespace scrivet {

std::optional<QString> extractTagContent(QStringView text, QStringView name)
{
    detail::GrowingElement element = detail::GrowingElement::tag(name);
    if (!element.advance(text))
        return std::nullopt;
    return element.content(text).toString();
}

QString escapedAttributeValue(QStringView value)
{
    QString escaped = value.toString();
    escaped.replace(u'"', QStringLiteral("&quot;"));
    return escaped;
}

std::optional<QString> tagAttributeValue(QStringView tag, QStringView name)
{
    QString text = tag.toString();
    text.replace(u'\'', u'"');
    const QString opening = name.toString() + QStringLiteral("=\"");
    const qsizetype start = text.indexOf(opening);
    if (start < 0)
        return std::nullopt;
    const qsizetype valueStart = start + opening.size();
    const qsizetype end = text.indexOf(u'"', valueStart);
    if (end < 0)
        return std::nullopt;
    return text.mid(valueStart, end - valueStart);
}

} // namespace scrivet
