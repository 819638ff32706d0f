#pragma once
// Marks a benchmark as one row of the game's table of speed goals. `make bench` collects every
// benchmark so marked, from every binary, and prints its median next to the goal
// (tools of bench/summary). The label reads on its own in a benchmark's console output too:
//   goal <= 300 ms: start-up to the first drawn frame, windowed [real_time]
// `metric` is real_time, cpu_time (in `unit`: ns, us, ms or s) or the name of a counter (unit
// as the counter has it).

#include <benchmark/benchmark.h>

#include <string>

namespace polyx::bench {

inline void SetGoal(benchmark::State& state, const char* op, double value, const char* unit, const std::string& title,
                    const char* metric) {
    char number[32];
    std::snprintf(number, sizeof number, "%g", value);
    state.SetLabel(std::string("goal ") + op + " " + number + " " + unit + ": " + title + " [" + metric + "]");
}

}  // namespace polyx::bench
