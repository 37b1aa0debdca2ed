#include "composition/editor/EditorText.h"

#include "core/Text.h"

#include <QStringList>
#include <algorithm>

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

namespace {

// A character that is its own canonical decomposition and never reorders
// with a mark beside it: a text with it between two others decomposes as
// the three parts one after the other.
bool unitStandsAloneInNormalForm(QChar unit)
{
    const char16_t code = unit.unicode();
    if (code < 0x80)
        return true;
    const bool hangul =
        (code >= 0x1100 && code <= 0x11FF) || (code >= 0xA960 && code <= 0xA97F) || (code >= 0xAC00 && code <= 0xD7FF);
    return !unit.isSurrogate() && !hangul && unit.combiningClass() == 0 && unit.decompositionTag() != QChar::Canonical;
}

bool allStandAloneInNormalForm(QStringView text)
{
    return std::all_of(text.begin(), text.end(), unitStandsAloneInNormalForm);
}

} // namespace

bool sameText(QStringView a, QStringView b)
{
    const qsizetype prefix = text::commonPrefixLength(a, b);
    if (a.size() == b.size() && prefix == a.size())
        return true;
    const qsizetype suffix = text::commonSuffixLength(a, b, prefix);
    const bool cleanEdges =
        (prefix == 0 || !a[prefix - 1].isSurrogate()) && (suffix == 0 || !a[a.size() - suffix].isSurrogate());
    // Two stretches of such characters that differ make texts that differ
    // however they are composed.
    if (cleanEdges && allStandAloneInNormalForm(a.sliced(prefix, a.size() - prefix - suffix)) &&
        allStandAloneInNormalForm(b.sliced(prefix, b.size() - prefix - suffix)))
        return false;
    return a.toString().normalized(QString::NormalizationForm_C) ==
        b.toString().normalized(QString::NormalizationForm_C);
}

std::pair<TextRange, TextRange> changedRanges(QStringView oldText, QStringView newText)
{
    const text::ChangedStretch changed = text::changedStretch(oldText, newText);
    return {TextRange{changed.at, changed.removed}, TextRange{changed.at, changed.added}};
}

} // namespace scrivet::EditorText
