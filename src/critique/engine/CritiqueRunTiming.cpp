/*
 * Words the marks of one critique run as a log line and decides whether the run was slow. All
 * intervals are measured from startedAt, which must therefore be set before summary, isOverGate or
 * log is used.
 */
#include "critique/engine/CritiqueRunTiming.h"

#include "core/Logging.h"

namespace scrivet {

namespace {

double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

} // namespace

bool CritiqueRunTiming::isOverGate() const
{
    // A late first finding is enough, even while the run is unfinished. Both limits are strict and
    // use the unrounded time: 45.04 s is over, though summary prints "45.0s".
    if (firstFindingAt && secondsBetween(startedAt, *firstFindingAt) > 45.0)
        return true;
    if (!finishedAt)
        return false;
    return secondsBetween(startedAt, *finishedAt) > 180.0;
}

QString CritiqueRunTiming::summary() const
{
    const auto interval = [this](const std::optional<QDateTime> &mark) {
        return mark ? QString::asprintf("%.1fs", secondsBetween(startedAt, *mark)) : QStringLiteral("\u2013");
    };
    // The sign marks an estimate, used only when no reported count is there.
    const QString tokens = outputTokens ? QString::number(*outputTokens)
                                        : QStringLiteral("\u2248") + QString::number(estimatedOutputTokens);
    QString text = QStringLiteral("readiness ") + interval(readinessAt) + QStringLiteral(" \u00b7 first finding ") +
        interval(firstFindingAt) + QStringLiteral(" \u00b7 total ") + interval(finishedAt) +
        QStringLiteral(" \u00b7 ") + tokens + QStringLiteral(" out tokens \u00b7 ") + QString::number(findingCount) +
        QStringLiteral(" findings \u00b7 ") + QString::number(paragraphCount) + QStringLiteral(" \u00b6");
    if (isOverGate())
        text += QStringLiteral(" \u00b7 OVER Option B gate");
    return text;
}

void CritiqueRunTiming::log(const CritiqueRunTiming &timing, const QString &outcome)
{
    // Both arguments go in at once, so a "%2" inside the outcome would not be replaced.
    const QString line = QStringLiteral("critiqueRun outcome=%1 %2").arg(outcome, timing.summary());
    if (outcome == QStringLiteral("error"))
        qCCritical(lcCritiqueTiming).noquote() << line;
    else
        qCInfo(lcCritiqueTiming).noquote() << line;
}

} // namespace scrivet
