#pragma once

class QThreadPool;

namespace scrivet {

// The pool the application's own background work runs on (measuring long
// text, reading and writing files, the draft's analyses): every
// QtConcurrent::run in the application names it. Qt's global pool stays
// free for what Qt splits across it itself (the raster engine's large
// fills, which a paint waits for), so a paint never queues behind a worker.
// It keeps one core for the main thread: max(1, ideal thread count - 1)
// workers. Its work is waited for when the application object goes, before
// fonts and the rest of the GUI are torn down.
QThreadPool *workPool();

} // namespace scrivet
