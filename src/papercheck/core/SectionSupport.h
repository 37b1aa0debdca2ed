#pragma once

#include "papercheck/core/UnsupportedParagraph.h"

#include <QStringList>
#include <vector>

namespace scrivet::PaperCheck {

// The notes one section cites and its long paragraphs that cite none.
struct SectionSupport {
    QString title;
    int paragraph = 0;
    QStringList notes;
    std::vector<UnsupportedParagraph> unsupported;

    friend bool operator==(const SectionSupport &, const SectionSupport &) = default;
};

} // namespace scrivet::PaperCheck
