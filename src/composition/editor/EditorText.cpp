#include "composition/editor/EditorText.h"

#include "core/Text.h"

#include <QStringList>

namespace scrivet::EditorText {

namespace {

// Spaces, tabs and the other space characters; not line breaks.
bool carriesText(QStringView line)
{
    for (const QChar c : line) {
        if (!c.isSpace())
            return true;
    }
    return false;
}

} // namespace

QString unifyLineEndings(const QString &text)
{
    if (!text.contains(u'\r'))
        return text;
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    return unified;
}

QString normalizePastedText(const QString &text, bool collapseSingleBreaks)
{
    const QString unified = unifyLineEndings(text);
    if (!collapseSingleBreaks || unified.contains(QStringLiteral("\n\n")))
        return unified;
    const QStringList lines = unified.split(u'\n');
    qsizetype withText = 0;
    for (const QString &line : lines) {
        if (carriesText(line))
            ++withText;
    }
    return withText > 2 ? lines.join(QStringLiteral("\n\n")) : unified;
}

std::pair<TextRange, TextRange> changedRanges(QStringView oldText, QStringView newText)
{
    const qsizetype oldLength = oldText.size();
    const qsizetype newLength = newText.size();
    const qsizetype prefix = text::commonPrefixLength(oldText, newText);
    const qsizetype suffix = text::commonSuffixLength(oldText, newText, prefix);
    return {TextRange{prefix, oldLength - prefix - suffix}, TextRange{prefix, newLength - prefix - suffix}};
}

} // namespace scrivet::EditorText
