#pragma once

#include <QFont>

namespace scrivet {

// A copy of `font` for a worker thread to lay text out with: equal to it,
// resolved the same, but with private data of its own. A plain copy shares
// its private data, whose font-engine cache both threads would then fill
// at once. Make it on the thread that owns `font`, before the worker starts.
QFont workerFont(const QFont &font);

} // namespace scrivet
