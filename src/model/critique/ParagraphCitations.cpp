#include "model/critique/ParagraphCitations.h"

#include <QRegularExpression>

#include <limits>

namespace scrivet {

namespace {

// A citation's number one higher; a number too long to count stays as written.
QString shifted(QStringView digits)
{
    bool ok = false;
    const qlonglong number = digits.toLongLong(&ok);
    return ok && number < std::numeric_limits<qlonglong>::max() ? QString::number(number + 1) : digits.toString();
}

} // namespace

QString writerParagraphCitations(const QString &modelText)
{
    if (!modelText.contains(u'\u00B6'))
        return modelText;
    // A pilcrow, its number, and an optional range end with or without a
    // pilcrow of its own.
    static const QRegularExpression citation(
        QStringLiteral("\u00B6([ \\t]*)(\\d+)(?:([ \\t]*[-\u2013][ \\t]*\u00B6?[ \\t]*)(\\d+))?"));
    QString result;
    result.reserve(modelText.size() + 8);
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = citation.globalMatch(modelText); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(modelText).sliced(at, match.capturedStart() - at);
        result += u'\u00B6' + match.captured(1) + shifted(match.capturedView(2));
        if (match.hasCaptured(4))
            result += match.captured(3) + shifted(match.capturedView(4));
        at = match.capturedEnd();
    }
    result += QStringView(modelText).sliced(at);
    return result;
}

} // namespace scrivet
