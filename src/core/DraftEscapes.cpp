#include "core/DraftEscapes.h"

#include <algorithm>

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
        if (c == u'\\' && i + 1 < text.size() && isEscapable(text[i + 1])) {
            out.append(text[++i]);
            continue;
        }
        if (!dropped.contains(c))
            out.append(c);
    }
    return out;
}

} // namespace scrivet
