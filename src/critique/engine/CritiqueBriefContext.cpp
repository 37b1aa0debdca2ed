#include "critique/engine/CritiqueBriefContext.h"

namespace scrivet::CritiqueBriefContext {

namespace {

QString words(qint64 count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

} // namespace

std::optional<QString> wordLimitLine(std::optional<qint64> limit, qint64 count)
{
    if (!limit)
        return std::nullopt;
    const qint64 headroom = *limit - count;
    const QString status = headroom < 0 ? QStringLiteral("OVER the limit by ") + words(-headroom)
                                        : words(headroom) + QStringLiteral(" of headroom");
    return QStringLiteral("Word limit: ") + QString::number(*limit) + QStringLiteral(". Current count: ") +
        QString::number(count) +
        QStringLiteral(" (body and headings, each table cell counted; notes and front matter excluded). ") + status +
        u'.';
}

} // namespace scrivet::CritiqueBriefContext
