/*
 * Turns one block of marked-up source into the text to show, and maps source ranges or quoted
 * passages onto that text. The constructor parses the block, drops the markup units and records a
 * style and a source offset for each unit it keeps. The range lookups search those offsets, so
 * text, styles and offsets must stay in step.
 */
#include "design/core/ManuscriptDisplay.h"

namespace scrivet {

using ManuscriptMarkup::InlineStyle;

ManuscriptDisplay::ManuscriptDisplay(const QString &source) : source(source)
{
    // A blank source leaves text, styles and offsets empty, and both lookups then answer none.
    const auto parsed = ManuscriptMarkup::parseBlock(source, {0, source.size()});
    if (!parsed)
        return;
    kind = parsed->kind;
    const TextRange content = parsed->contentRange;
    std::vector<bool> hidden(static_cast<size_t>(content.length), false);
    std::vector<InlineStyle> styleAt(static_cast<size_t>(content.length));
    // The parser's ranges count from the start of the source, the two arrays from the start of the
    // trimmed content.
    const auto local = [&](qsizetype position) { return static_cast<size_t>(position - content.location); };
    for (const TextRange &r : parsed->markupRanges) {
        for (qsizetype i = std::max(r.location, content.location); i < std::min(r.end(), content.end()); ++i)
            hidden[local(i)] = true;
    }
    for (const auto &run : parsed->runs) {
        for (qsizetype i = run.range.location; i < run.range.end(); ++i)
            styleAt[local(i)] = run.style;
    }
    text.reserve(content.length);
    for (qsizetype i = content.location; i < content.end(); ++i) {
        if (hidden[local(i)])
            continue;
        text.append(source.at(i));
        styles.push_back(styleAt[local(i)]);
        sourceOffsets.push_back(i);
    }
}

std::optional<TextRange> ManuscriptDisplay::displayRangeForSource(TextRange sourceRange) const
{
    if (sourceRange.length <= 0)
        return std::nullopt;
    const qsizetype end = sourceRange.end();
    // Binary search relies on the offsets increasing. For "a *b* c" they are 0, 1, 3, 5, 6; the
    // source range from 2 to 5, "*b*", gives display position 2 and length 1.
    const auto first = std::lower_bound(sourceOffsets.begin(), sourceOffsets.end(), sourceRange.location);
    if (first == sourceOffsets.end() || *first >= end)
        return std::nullopt;
    const auto last = std::lower_bound(first, sourceOffsets.end(), end);
    const qsizetype j = first - sourceOffsets.begin();
    return TextRange{j, last - first};
}

std::optional<TextRange> ManuscriptDisplay::displayRange(const QString &quote) const
{
    const QString trimmed = quote.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const qsizetype at = source.indexOf(trimmed); at >= 0)
        return displayRangeForSource({at, trimmed.size()});
    if (const qsizetype at = text.indexOf(trimmed); at >= 0)
        return TextRange{at, trimmed.size()};
    // Serves a quote whose asterisks differ from the source's: "a b* c" is found as "a b c".
    QString bare = trimmed;
    bare.remove(QLatin1Char('*'));
    if (bare.isEmpty())
        return std::nullopt;
    if (const qsizetype at = text.indexOf(bare); at >= 0)
        return TextRange{at, bare.size()};
    return std::nullopt;
}

} // namespace scrivet
