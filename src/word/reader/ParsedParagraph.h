#pragma once

#include "word/reader/Segment.h"

#include <QList>
#include <QString>
#include <optional>

namespace scrivet {

// One "w:p" of a Word part as the content parser read it.
struct ParsedParagraph {
    QList<Segment> segments;
    std::optional<QString> styleID;
    std::optional<QString> numID;
    std::optional<int> numLevel;
    bool centered = false;
    bool pageBreakBefore = false;
    bool pageBreakAfter = false;

    // A text segment that is not empty after trimming.
    bool hasVisibleText() const;
    bool hasPlaceholder() const;
    // The text and placeholder texts run together, line feeds as spaces,
    // trimmed; note references left out.
    QString plainText() const;

    bool operator==(const ParsedParagraph &) const = default;
};

} // namespace scrivet
