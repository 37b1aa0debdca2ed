/*
 * Answers questions about a parsed paragraph by scanning its segments by kind, so placeholders and
 * note references do not pass for written text.
 */
#include "word/reader/ParsedParagraph.h"

#include "core/Text.h"

namespace scrivet {

bool ParsedParagraph::hasVisibleText() const
{
    return std::any_of(segments.begin(), segments.end(), [](const Segment &segment) {
        return segment.kind == Segment::Kind::text && !text::isBlank(segment.value);
    });
}

bool ParsedParagraph::hasPlaceholder() const
{
    return std::any_of(segments.begin(), segments.end(),
                       [](const Segment &segment) { return segment.kind == Segment::Kind::placeholder; });
}

QString ParsedParagraph::plainText() const
{
    QString text;
    for (const Segment &segment : segments) {
        // A note reference's value is a key such as "footnote:2", which would otherwise show up in
        // the middle of the text.
        if (segment.kind != Segment::Kind::noteReference)
            text.append(segment.value);
    }
    text.replace(u'\n', u' ');
    return text::trimmed(text);
}

} // namespace scrivet
