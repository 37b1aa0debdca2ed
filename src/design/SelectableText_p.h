#pragma once

namespace scrivet::detail {

// How many times any selectable text has laid out its text at a width, its
// own or a copy of it to answer a height, for tests that check the heights
// are kept.
int selectableTextLayouts();

} // namespace scrivet::detail
