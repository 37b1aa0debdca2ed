#pragma once

#include <QLatin1StringView>

namespace scrivet {

// The kind of piece work a Critique room reading is followed under: with
// `pieceWorkKind` and the prompt it reads, the name any room that shows the
// piece asks by whether the reading still runs, and hears by when it landed.
inline constexpr QLatin1StringView critiqueReadingWork{"critique.reading"};

} // namespace scrivet
