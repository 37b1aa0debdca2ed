#pragma once

#include <chrono>

class QThreadPool;

namespace scrivet {

// The pool the application's own background work runs on (measuring long
// text, reading and writing files, the draft's analyses): every
// QtConcurrent::run in the application names it. Qt's global pool stays
// free for what Qt splits across it itself (the raster engine's large
// fills, which a paint waits for), so a paint never queues behind a worker.
// It keeps one core for the main thread: max(1, ideal thread count - 1)
// workers. Its work is waited for when the application object goes, before
// fonts and the rest of the GUI are torn down, at most workPoolWaitAtEnd.
QThreadPool *workPool();

// How long the end of the application object waits for the pool's work.
inline constexpr std::chrono::milliseconds workPoolWaitAtEnd{2000};

// Waits at most `limit` for the pool's work to end, then lets the pool go
// (a later workPool() makes a new one) and gives true. Work still running
// past the limit is left to end with the process: the pool stays as it is,
// and false is given. Main thread only.
bool endWorkPool(std::chrono::milliseconds limit);

} // namespace scrivet
