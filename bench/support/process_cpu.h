#pragma once
// CPU time of the whole process, every thread counted: a software GL driver shades on its own
// worker threads, so the benchmark's own thread shows only a sliver of a frame's cost.

#include <sys/resource.h>

namespace polyx::bench {

/// User plus system seconds of every thread of this process so far.
inline double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

}  // namespace polyx::bench
