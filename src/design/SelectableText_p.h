#pragma once

namespace scrivet::detail {

// How many times any selectable text has laid out its text to answer a
// height, for tests that check the heights are kept.
int selectableTextLayouts();

} // namespace scrivet::detail
