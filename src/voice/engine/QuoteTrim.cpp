/*
 * Two indices move inwards over white space and double quotes in any mix, so inner quotes stay and
 * text made only of these comes out empty.
 */
#include "voice/engine/QuoteTrim.h"

namespace scrivet {

namespace {

bool isTrimmed(QChar c)
{
    return c.isSpace() || c == u'"' || c == u'\u201C' || c == u'\u201D';
}

} // namespace

QString trimmedOfQuotes(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin).toString();
}

} // namespace scrivet
