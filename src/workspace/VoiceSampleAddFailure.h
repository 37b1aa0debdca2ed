#pragma once

#include <QString>
#include <optional>

namespace scrivet {

// Why a writing sample was not added.
struct VoiceSampleAddFailure {
    // `unreadable`: the voice profile could not be read from the store, so
    // nothing was added rather than starting a second profile.
    enum class Kind { libraryFull, empty, unreadable };
    Kind kind = Kind::empty;
    // The library's size, for libraryFull.
    qsizetype limit = 0;

    // The sentence the samples panel shows; none for an empty text.
    std::optional<QString> message() const
    {
        if (kind == Kind::unreadable)
            return QStringLiteral("Your samples couldn't be read from the library just now, so this one wasn't added. "
                                  "Try again in a moment.");
        if (kind != Kind::libraryFull)
            return std::nullopt;
        return QStringLiteral("Your voice is built from ") + QString::number(limit) +
            QStringLiteral(" samples. Remove one to add another.");
    }

    friend bool operator==(const VoiceSampleAddFailure &, const VoiceSampleAddFailure &) = default;
};

} // namespace scrivet
