/*
 * Narrows a model's reply to its JSON by stripping an outer code fence, then cutting at the
 * outermost braces.
 */
#include "discovery/ReplyJson.h"

#include "core/Text.h"

namespace scrivet {

QString extractJSONObject(QStringView reply)
{
    static const QString fence = QStringLiteral("```");
    QString text = text::trimmed(reply);
    if (text.startsWith(fence)) {
        const qsizetype newline = text.indexOf(u'\n');
        // A fence on a single line has no line break to cut at; its opening backticks fall away in
        // the brace cut below.
        if (newline >= 0)
            text.remove(0, newline + 1);
        if (text.endsWith(fence))
            text.chop(fence.size());
        text = text::trimmed(text);
    }
    const qsizetype open = text.indexOf(u'{');
    const qsizetype close = text.lastIndexOf(u'}');
    if (open >= 0 && close >= open)
        return text.mid(open, close - open + 1);
    return text;
}

} // namespace scrivet
