#pragma once

#include "core/RawEnum.h"

#include <QHashFunctions>

namespace scrivet {

// How far a whole piece has come, as the phase pill shows it. The store
// derives no value of it.
enum class ProjectStatus {
    exploring,
    drafting,
    revising,
    final,
};

template <>
struct RawEnum<ProjectStatus> {
    static constexpr RawCase<ProjectStatus> cases[] = {
        {ProjectStatus::exploring, "exploring"},
        {ProjectStatus::drafting, "drafting"},
        {ProjectStatus::revising, "revising"},
        {ProjectStatus::final, "final"},
    };
};

inline size_t qHash(ProjectStatus status, size_t seed = 0)
{
    return ::qHash(rawValue(status), seed);
}

} // namespace scrivet
