/*
 * Small text helpers for the tags exchanged with a model. Two read: one takes an element's
 * content, the other scans an opening tag for an attribute. The third prepares a value for a tag
 * being written.
 */
#include "discovery/TagText.h"

#include "discovery/GrowingElement_p.h"

namespace scrivet {

std::optional<QString> extractTagContent(QStringView text, QStringView name)
{
    detail::GrowingElement element = detail::GrowingElement::tag(name);
    if (!element.advance(text))
        return std::nullopt;
    // Copies the content out, so the result does not depend on the caller's text staying alive.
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
    const qsizetype size = tag.size();
    qsizetype at = 0;
    // The element's own name is not an attribute.
    if (at < size && tag[at] == u'<') {
        ++at;
        while (at < size && !tag[at].isSpace() && tag[at] != u'>' && tag[at] != u'/')
            ++at;
    }
    while (at < size) {
        if (!tag[at].isSpace()) {
            // Only white space separates attributes; anything else glued to
            // a value is skipped up to the next white space.
            while (at < size && !tag[at].isSpace())
                ++at;
            continue;
        }
        while (at < size && tag[at].isSpace())
            ++at;
        const qsizetype nameStart = at;
        while (at < size && !tag[at].isSpace() && tag[at] != u'=' && tag[at] != u'>' && tag[at] != u'/')
            ++at;
        const QStringView attribute = tag.sliced(nameStart, at - nameStart);
        // The bound on at + 1 guards the look at the quote. With a=1 b="2" this test fails for a,
        // its leftover "=1" is skipped, and b is read next.
        if (at + 1 < size && tag[at] == u'=' && (tag[at + 1] == u'"' || tag[at + 1] == u'\'')) {
            const QChar quote = tag[at + 1];
            const qsizetype valueStart = at + 2;
            const qsizetype valueEnd = tag.indexOf(quote, valueStart);
            if (valueEnd < 0)
                return std::nullopt;
            // The first match wins if an attribute is repeated.
            if (attribute == name)
                return tag.sliced(valueStart, valueEnd - valueStart).toString();
            // In <x a="1"b="2" c='3'> the b touches the value before it and is skipped, while c is
            // read as 3.
            at = valueEnd + 1;
            if (at < size && !tag[at].isSpace())
                continue;
        } else if (at == nameStart && at < size) {
            ++at;
        }
    }
    return std::nullopt;
}

} // namespace scrivet
