#pragma once

namespace scrivet::detail {

// Writes `value` into `member` when they differ; returns whether it did, so
// the owner of an observed field tells its readers only of real changes.
template <typename T>
bool assignChanged(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace scrivet::detail
