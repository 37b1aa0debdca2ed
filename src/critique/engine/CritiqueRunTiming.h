#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace scrivet {

// The marks of one critique run, for the log.
struct CritiqueRunTiming {
    QDateTime startedAt;
    std::optional<QDateTime> readinessAt;
    std::optional<QDateTime> firstFindingAt;
    std::optional<QDateTime> finishedAt;
    std::optional<qint64> outputTokens;
    qint64 estimatedOutputTokens = 0;
    qint64 findingCount = 0;
    qint64 paragraphCount = 0;

    // "readiness 2.3s · first finding 10.0s · total 61.3s · 2400 out tokens ·
    // 6 findings · 14 ¶", with " · OVER Option B gate" for a slow run.
    QString summary() const;
    // The first finding later than 45 s, or the end later than 180 s.
    bool isOverGate() const;
    // One line in the critique timing log with the outcome word, at the info
    // level; a run that ended in an "error" at the critical level.
    static void log(const CritiqueRunTiming &timing, const QString &outcome);

    friend bool operator==(const CritiqueRunTiming &, const CritiqueRunTiming &) = default;
};

} // namespace scrivet
