/*
 * Decides whether a failed answer is retried and how many seconds to wait, taking the server's own
 * wait when it is readable and a fixed table otherwise.
 */
#include "llm/RetryPolicy.h"

#include <array>
#include <charconv>
#include <cmath>

namespace scrivet::RetryPolicy {

namespace {

constexpr std::array<double, maximumRetries> fallbackWaits = {2.0, 5.0, 10.0};

QByteArrayView trimmedSpacesAndTabs(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

} // namespace

bool isRetriedStatus(int status)
{
    return status == 429 || status == 503 || status == 529;
}

std::optional<double> serverWait(const QByteArray &retryAfter)
{
    const QByteArrayView text = trimmedSpacesAndTabs(retryAfter);
    if (text.isEmpty())
        return std::nullopt;
    double seconds = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds, std::chars_format::general);
    // The number must fill the whole text: "1.5" passes, while "12s" does not. A value too large
    // for a double, such as "1e999", is refused as well, and the fixed wait applies.
    if (error != std::errc() || stop != end || std::isnan(seconds) || seconds < 0)
        return std::nullopt;
    return std::min(seconds, longestServerWait);
}

std::optional<double> waitBeforeRetry(int status, const std::optional<QByteArray> &retryAfter, int retriesMade)
{
    if (!isRetriedStatus(status) || retriesMade >= maximumRetries)
        return std::nullopt;
    if (retryAfter) {
        if (const std::optional<double> seconds = serverWait(*retryAfter))
            return seconds;
    }
    // The check above keeps the index below 3, and callers must not pass a negative count. With 0
    // retries made the wait is 2 seconds, then 5, then 10.
    return fallbackWaits[static_cast<size_t>(retriesMade)];
}

} // namespace scrivet::RetryPolicy
