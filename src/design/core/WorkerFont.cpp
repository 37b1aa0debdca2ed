#include "design/core/WorkerFont.h"

namespace scrivet {

QFont workerFont(const QFont &font)
{
    QFont copy(font);
    const uint resolved = copy.resolveMask();
    // A setter copies the private data only when it changes the font (one
    // given the value the font has returns at once), so the size is stepped
    // away and back; each size setter clears only the other unit, which the
    // font did not use.
    if (const int pixels = copy.pixelSize(); pixels > 0) {
        copy.setPixelSize(pixels + 1);
        copy.setPixelSize(pixels);
    } else {
        const qreal points = copy.pointSizeF();
        copy.setPointSizeF(points + 1);
        copy.setPointSizeF(points);
    }
    copy.setResolveMask(resolved);
    return copy;
}

} // namespace scrivet
