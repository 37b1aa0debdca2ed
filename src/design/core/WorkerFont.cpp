#include "design/core/WorkerFont.h"

namespace scrivet {

QFont workerFont(const QFont &font)
{
    QFont copy(font);
    const uint resolved = copy.resolveMask();
    // Setting the size copies the private data whatever the size was (the
    // other setters skip a value already set), and each size setter clears
    // only the other unit, which the font did not use.
    if (copy.pixelSize() > 0)
        copy.setPixelSize(copy.pixelSize());
    else
        copy.setPointSizeF(copy.pointSizeF());
    copy.setResolveMask(resolved);
    return copy;
}

} // namespace scrivet
