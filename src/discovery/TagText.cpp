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

} // namespace scrivet
