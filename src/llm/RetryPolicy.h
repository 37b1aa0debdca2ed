#pragma once

#include <QByteArray>
#include <optional>

namespace scrivet {

// When an answer of the Messages API is sent again, and after how long.
namespace RetryPolicy {

inline constexpr int maximumRetries = 3;
inline constexpr double longestServerWait = 30.0;

bool isRetriedStatus(int status);
// A "retry-after" value in seconds: spaces and tabs trimmed, the whole rest a
// decimal number of at least 0 (an HTTP date does not count), capped at 30.
std::optional<double> serverWait(const QByteArray &retryAfter);
// The wait before retry number `retriesMade + 1`, or absent when the answer
// is final: not a retried status, or 3 retries made already.
std::optional<double> waitBeforeRetry(int status, const std::optional<QByteArray> &retryAfter, int retriesMade);

} // namespace RetryPolicy

} // namespace scrivet
