#pragma once

#include <QString>
#include <optional>

namespace scrivet {

// One confirmation, a strength the writer should keep, as read from a reply.
struct ParsedConfirmation {
    qint64 number = 0;
    std::optional<qint64> paragraphAnchor;
    std::optional<QString> quotedSubstring;
    QString summary;
    QString readerImpact;

    friend bool operator==(const ParsedConfirmation &, const ParsedConfirmation &) = default;
};

} // namespace scrivet
