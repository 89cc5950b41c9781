// CPU time of the calling thread, in milliseconds: what one step of work costs the UI thread,
// whatever else the machine runs. A wall-clock worst case over thousands of steps measures the
// scheduler of a loaded machine as much as the code; the benchmarks report both. Header only;
// Linux.
#pragma once

#include <ctime>

namespace quillon::bench {

inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace quillon::bench
