#pragma once

#include <QElapsedTimer>
#include <ctime>

// The CPU time the calling thread has used, in milliseconds: on a shared
// machine the wall time of a frame also holds the time other programs ran,
// while the main thread's CPU time does not.
inline double threadCpuMs()
{
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return double(used.tv_sec) * 1e3 + double(used.tv_nsec) / 1e6;
}

// One frame's wall time and the main thread's CPU time, from `start`.
struct FrameClock {
    QElapsedTimer wall;
    double cpuAtStart = 0;
    void start()
    {
        wall.start();
        cpuAtStart = threadCpuMs();
    }
    double wallMs() const { return double(wall.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return threadCpuMs() - cpuAtStart; }
};
