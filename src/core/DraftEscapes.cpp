/*
 * Adds and undoes the backslash escapes that let a draft hold its own markup characters as plain
 * text. Text being escaped needs the inline pass before the leading-marker pass: the other way
 * round, the backslash put before a "#" would itself be escaped and show up in the text.
 * Unescaping and quote search share one test of which characters a backslash covers.
 */
#include "core/DraftEscapes.h"

#include <algorithm>
#include <vector>

namespace scrivet {

bool draftEscapes::isEscapable(QChar unit)
{
    return unit == u'\\' || unit == u'*' || unit == u'[' || unit == u'#' || unit == u'>' || unit == u'|';
}

QString draftEscapes::escapingInlineMarkers(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // "[1]" stays as it is, while "[^1]" becomes "\[^1]".
        if (c == u'\\' || c == u'*' || (c == u'[' && i + 1 < text.size() && text[i + 1] == u'^'))
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

QString draftEscapes::escapingLeadingMarker(QString paragraph)
{
    if (paragraph.startsWith(u'#') || paragraph.startsWith(u'>') || paragraph.startsWith(u'|') ||
        paragraph.startsWith(QStringLiteral("[^")))
        paragraph.prepend(u'\\');
    return paragraph;
}

QString draftEscapes::unescaped(QStringView text, QStringView dropped)
{
    if (!text.contains(u'\\') &&
        (dropped.isEmpty() || std::none_of(dropped.begin(), dropped.end(), [&](QChar c) { return text.contains(c); })))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Taking both characters at once keeps an escaped one from being dropped or from opening
        // another escape: in "\\*" the "*" is unescaped.
        if (c == u'\\' && i + 1 < text.size() && isEscapable(text[i + 1])) {
            out.append(text[++i]);
            continue;
        }
        if (!dropped.contains(c))
            out.append(c);
    }
    return out;
}

std::optional<std::pair<qsizetype, qsizetype>> draftEscapes::quoteRange(QStringView text, QStringView quote)
{
    if (quote.isEmpty())
        return std::nullopt;
    if (const qsizetype at = text.indexOf(quote); at >= 0)
        return std::pair(at, quote.size());
    if (!text.contains(u'\\'))
        return std::nullopt;
    // The characters the text stands for, each with where its escape (if
    // any) starts.
    QString characters;
    std::vector<qsizetype> starts;
    characters.reserve(text.size());
    starts.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        starts.push_back(i);
        if (text[i] == u'\\' && i + 1 < text.size() && isEscapable(text[i + 1]))
            ++i;
        characters.append(text[i]);
    }
    const qsizetype at = characters.indexOf(quote);
    if (at < 0)
        return std::nullopt;
    const qsizetype after = at + quote.size();
    // Ending where the next character starts takes in the last escape whole: "a*" in "a\*b" gives
    // start 0, length 3.
    const qsizetype end = after < characters.size() ? starts[size_t(after)] : text.size();
    return std::pair(starts[size_t(at)], end - starts[size_t(at)]);
}

} // namespace scrivet
