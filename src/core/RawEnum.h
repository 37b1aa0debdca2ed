#pragma once

#include <QLatin1StringView>
#include <QString>
#include <optional>
#include <string_view>

namespace scrivet {

// One case of an enumeration and the raw string it is stored or sent as.
template <typename E>
struct RawCase {
    E value;
    std::string_view raw;
};

// Specialise for each persisted enumeration:
//   template <> struct RawEnum<Phase> {
//       static constexpr RawCase<Phase> cases[] = {{Phase::discovery, "discovery"}, ...};
//   };
template <typename E>
struct RawEnum;

template <typename E>
QString rawValue(E value)
{
    for (const auto &c : RawEnum<E>::cases) {
        if (c.value == value)
            return QString::fromLatin1(c.raw.data(), static_cast<qsizetype>(c.raw.size()));
    }
    return {};
}

// Exact, case-sensitive match without trimming; anything else is no value.
template <typename E>
std::optional<E> enumFromRaw(QStringView raw)
{
    for (const auto &c : RawEnum<E>::cases) {
        if (raw == QLatin1StringView(c.raw.data(), static_cast<qsizetype>(c.raw.size())))
            return c.value;
    }
    return std::nullopt;
}

// The cases in declaration order, as the array itself (so range-for and
// std::size work).
template <typename E>
constexpr const auto &allCases()
{
    return RawEnum<E>::cases;
}

} // namespace scrivet
