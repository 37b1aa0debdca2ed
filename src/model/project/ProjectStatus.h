#pragma once

#include "core/RawEnum.h"

namespace scrivet {

// Where a whole piece stands. Nothing derives it yet; the phase pill shows it.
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

} // namespace scrivet
