#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace scrivet {

// Dates in stored JSON are seconds since 2001-01-01 00:00:00 UTC; files that
// people read carry ISO-8601 UTC text without fractions ("2026-12-16T03:11:25Z").
namespace ReferenceDate {

QDateTime epoch();
double secondsSinceEpoch(const QDateTime &date);
QDateTime fromSecondsSinceEpoch(double seconds);

QString iso8601(const QDateTime &date);
std::optional<QDateTime> fromIso8601(QStringView text);

} // namespace ReferenceDate
} // namespace scrivet
