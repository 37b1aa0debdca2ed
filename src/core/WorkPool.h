#pragma once

#include <chrono>

class QThreadPool;

namespace scrivet {

// The pool the application's own background work runs on (measuring long
// text, reading files, the draft's analyses): every QtConcurrent::run in the
// application names it or writePool(). Qt's global pool stays free for what
// Qt splits across it itself (the raster engine's large fills, which a paint
// waits for), so a paint never queues behind a worker. It keeps one core for
// the main thread: max(1, ideal thread count - 1) workers. Its work is
// waited for when the application object goes, before fonts and the rest of
// the GUI are torn down, at most backgroundPoolsWaitAtEnd, unless an end of
// the pools before it (a quit's) left work running.
QThreadPool *workPool();

// The pool the writes to the store file and to the side files beside it run
// on, apart from workPool() so that a write never queues behind measuring or
// laying out: two workers, as a write mostly waits for the disk or for a
// lock another program holds, and one such wait holds no other write. Its
// work is waited for with workPool()'s, within the same limit.
QThreadPool *writePool();

// How long the end of the application object waits for the pools' work,
// when no earlier end of them left work running.
inline constexpr std::chrono::milliseconds backgroundPoolsWaitAtEnd{2000};

// Waits at most `limit`, all told, for the work of both pools to end, then
// lets them go (a later workPool() or writePool() makes a new one) and gives
// true. A pool whose work still runs past the limit is left to end with the
// process: it stays as it is, and false is given; the end of the
// application object then waits for it no more. Main thread only.
bool endBackgroundPools(std::chrono::milliseconds limit);

} // namespace scrivet
