#pragma once

#include <QtGlobal>
#include <optional>

namespace scrivet::PaperCheck {

// The body's words and the limit they are held to.
struct WordCount {
    qint64 count = 0;
    std::optional<qint64> limit;

    friend bool operator==(const WordCount &, const WordCount &) = default;
};

} // namespace scrivet::PaperCheck
