#pragma once

#include <QString>

namespace scrivet::PaperCheck {

// A long paragraph without a note marker, with the start of its text.
struct UnsupportedParagraph {
    int paragraph = 0;
    qsizetype words = 0;
    QString preview;

    friend bool operator==(const UnsupportedParagraph &, const UnsupportedParagraph &) = default;
};

} // namespace scrivet::PaperCheck
