#pragma once

// Character rules shared by the brief's text layout and the PDF page
// cleaning: what counts as space within a line, and what ends a line.

#include <QChar>
#include <QString>
#include <QStringView>

namespace scrivet::detail {

inline bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator || c == u'\x85';
}

inline bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || (c.isSpace() && !isLineBreak(c));
}

inline QString trimmedHorizontally(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text.at(start)))
        ++start;
    while (end > start && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start).toString();
}

} // namespace scrivet::detail
