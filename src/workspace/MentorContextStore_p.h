#pragma once

#include "workspace/MentorTurn.h"

#include <optional>
#include <vector>

namespace scrivet::detail {

// `window` with each turn of `stored` (oldest first) that it lacks taken in
// before the first of its turns stored after that one, then the oldest
// beyond `size` dropped; none when that leaves it as it was. A turn of the
// window is a stored one when it has its speaker, its text and its date to
// the second, as the window keeps dates. Any thread.
std::optional<std::vector<MentorTurn>> windowTakingIn(std::vector<MentorTurn> window,
                                                      const std::vector<MentorTurn> &stored, qint64 size);

} // namespace scrivet::detail
