#pragma once

#include <QtGlobal>

namespace scrivet {

// What a write of the unsaved changes put in the file beside the store: the
// bytes of a copy of them all, also when the room took a part, and how many
// of the changes beside the texts that part left out.
struct UnsavedCopy {
    qint64 bytes = 0;
    qint64 leftOut = 0;

    bool isWhole() const { return leftOut == 0; }
};

} // namespace scrivet
