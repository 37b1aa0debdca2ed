#pragma once

#include <QString>
#include <optional>

namespace scrivet {

// Why a writing sample was not added.
struct VoiceSampleAddFailure {
    enum class Kind { libraryFull, empty };
    Kind kind = Kind::empty;
    // The library's size, for libraryFull.
    qsizetype limit = 0;

    // The sentence the samples panel shows; none for an empty text.
    std::optional<QString> message() const
    {
        if (kind != Kind::libraryFull)
            return std::nullopt;
        return QStringLiteral("Your voice is built from ") + QString::number(limit)
               + QStringLiteral(" samples. Remove one to add another.");
    }

    friend bool operator==(const VoiceSampleAddFailure &, const VoiceSampleAddFailure &) = default;
};

} // namespace scrivet
