#pragma once

namespace scrivet::detail {

// How many closing letters have been built, for tests that check a letter is
// built once.
int closingLettersBuilt();

} // namespace scrivet::detail
