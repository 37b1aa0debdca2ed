#pragma once

#include "FrameClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <sched.h>
#include <string>
#include <vector>

// The longest of a run of frames, in wall time and in the main thread's CPU
// time (which the load of a shared machine does not inflate).
struct LongestFrame {
    double wallMs = 0;
    double cpuMs = 0;

    // Times one frame.
    template <typename Frame>
    void time(Frame frame)
    {
        FrameClock clock;
        clock.start();
        frame();
        took(clock);
    }

    // Counts the frame `clock` has timed since its start.
    void took(const FrameClock &clock)
    {
        wallMs = std::max(wallMs, clock.wallMs());
        cpuMs = std::max(cpuMs, clock.cpuMs());
    }

    // Reports the wall time as the counter `wallName`, the CPU time as `cpuName`.
    void report(benchmark::State &state, const std::string &wallName, const std::string &cpuName) const
    {
        state.counters[wallName] = wallMs;
        state.counters[cpuName] = cpuMs;
    }
};

// The longest turn of the event loop over `milliseconds` and for as long as
// `busy` holds (at most a minute).
template <typename Busy>
LongestFrame longestFrameOver(qint64 milliseconds, Busy busy)
{
    QElapsedTimer settle;
    settle.start();
    LongestFrame longest;
    while ((settle.elapsed() < milliseconds || busy()) && settle.elapsed() < 60000)
        longest.time([] { QCoreApplication::processEvents(); });
    return longest;
}

// The cores the process may run on (`taskset -c 0,1` leaves it two): a
// room benchmark reports it beside its frames as the counter "cores".
inline int coresInUse()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 0;
    return CPU_COUNT(&set);
}

inline void reportCores(benchmark::State &state)
{
    state.counters["cores"] = coresInUse();
}

// The largest of a benchmark's repetitions.
inline double worstOf(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Runs a room benchmark several times: its counters are reported per run
// and as the median and the worst ("_max") of the runs, since one long
// frame in one run is what the writer feels.
inline void repeatedForTheWorst(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Repetitions(3)->ComputeStatistics("max", worstOf);
}
