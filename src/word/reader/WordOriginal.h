#pragma once

#include <QByteArray>
#include <QUrl>
#include <optional>

namespace scrivet {

// The bytes of an imported .docx exactly as read, kept so that a later export
// can write back into a copy of the original package, with where they came
// from when that is known.
struct WordOriginal {
    QByteArray data;
    std::optional<QUrl> sourceURL;

    bool operator==(const WordOriginal &) const = default;
};

} // namespace scrivet
