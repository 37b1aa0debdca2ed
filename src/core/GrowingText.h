#pragma once

#include <QString>
#include <algorithm>

namespace scrivet {

// Makes room for `added` more characters at the end of a text that keeps
// growing (a model's reply streaming in). Once the text is long, it takes
// room for many more megabytes at once: an allocation that large is mapped
// by the system's allocator, its pages cost memory only once written, and
// it grows again by remapping, never by copying the whole text in one
// frame as a growing heap block does.
inline void reserveToGrow(QString &text, qsizetype added)
{
    // A copy of a text below this size costs well under a frame, however
    // many of its pages are new to the process; a copy of a megabyte, on a
    // loaded machine, may not.
    constexpr qsizetype copiedCheaply = 64 * 1024;
    // 32 MB, past the largest size the allocator serves from its heap.
    constexpr qsizetype mappedRoom = 16 * 1024 * 1024;
    const qsizetype needed = text.size() + added;
    if (needed <= text.capacity() || needed < copiedCheaply)
        return;
    text.reserve(std::max(mappedRoom, 2 * needed));
}

} // namespace scrivet
