#include "model/critique/ParagraphCitations.h"

#include <QRegularExpression>

#include <limits>

namespace scrivet {

namespace {

// A citation's number moved by `by`; a number too long to count, or one the
// move would take below 0, stays as written.
QString shifted(QStringView digits, int by)
{
    bool ok = false;
    const qlonglong number = digits.toLongLong(&ok);
    const bool fits = by > 0 ? number <= std::numeric_limits<qlonglong>::max() - by : number + by >= 0;
    if (!ok || !fits)
        return digits.toString();
    return QString::number(number + by);
}

// Every paragraph citation in `text` with its numbers moved by `by`.
QString shiftedCitations(const QString &text, int by)
{
    if (!text.contains(u'\u00B6'))
        return text;
    // A pilcrow, its number, and an optional range end with or without a
    // pilcrow of its own.
    static const QRegularExpression citation(
        QStringLiteral("\u00B6([ \\t]*)(\\d+)(?:([ \\t]*[-\u2013][ \\t]*\u00B6?[ \\t]*)(\\d+))?"));
    QString result;
    result.reserve(text.size() + 8);
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = citation.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).sliced(at, match.capturedStart() - at);
        result += u'\u00B6' + match.captured(1) + shifted(match.capturedView(2), by);
        if (match.hasCaptured(4))
            result += match.captured(3) + shifted(match.capturedView(4), by);
        at = match.capturedEnd();
    }
    result += QStringView(text).sliced(at);
    return result;
}

} // namespace

QString writerParagraphCitations(const QString &modelText)
{
    return shiftedCitations(modelText, 1);
}

QString modelParagraphCitations(const QString &writerText)
{
    return shiftedCitations(writerText, -1);
}

} // namespace scrivet
