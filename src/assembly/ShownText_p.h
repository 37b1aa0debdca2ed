#pragma once

#include "assembly/core/AssemblyBuilder.h"
#include "core/Text.h"

namespace scrivet::detail {

// The text a block or a turn lays out on screen: the whole of any text the
// scaffold builder keeps, and the start of a longer one stored before it
// kept none longer, with an ellipsis. A label lays out all it holds on the
// main thread, each time its width changes.
inline QString shownText(const QString &text)
{
    return text::truncated(text, AssemblyBuilder::longestBlockText);
}

} // namespace scrivet::detail
