#pragma once

#include <QString>
#include <optional>

namespace scrivet::CritiqueBriefContext {

// "Word limit: 500. Current count: 650 (…). OVER the limit by 150 words.";
// none without a limit.
std::optional<QString> wordLimitLine(std::optional<qint64> limit, qint64 count);

} // namespace scrivet::CritiqueBriefContext
