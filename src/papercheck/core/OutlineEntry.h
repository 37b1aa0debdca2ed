#pragma once

#include <QString>
#include <optional>

namespace scrivet::PaperCheck {

// One section of the paper as the outline navigator lists it.
struct OutlineEntry {
    std::optional<QString> key;
    QString title;
    int paragraph = 0;
    qsizetype words = 0;
    bool isRunIn = false;
    int lastParagraph = 0;
    int rank = 0;
    QString displayText;
    bool isOpening = false;

    friend bool operator==(const OutlineEntry &, const OutlineEntry &) = default;
};

} // namespace scrivet::PaperCheck
