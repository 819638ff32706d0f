#pragma once
// Marks a benchmark as one row of the game's table of speed goals. `make bench` collects every
// benchmark so marked, from every binary, and prints its median next to the goal
// (tools of bench/summary). The label reads on its own in a benchmark's console output too:
//   goal <= 300 ms: start-up to the first drawn frame, windowed [real_time]
// `metric` is real_time, cpu_time (in `unit`: ns, us, ms or s) or the name of a counter (unit
// as the counter has it). A benchmark may stand for more than one row (SetGoals).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <string>

namespace polyx::bench {

/// One goal of a benchmark (see the top of this file).
struct Goal {
    const char* op;
    double value;
    const char* unit;
    std::string title;
    const char* metric;
};

/// The label of a benchmark that is a row of the table for each of `goals`, the rows joined
/// by " || ".
inline void SetGoals(benchmark::State& state, std::initializer_list<Goal> goals) {
    std::string label;
    for (const Goal& g : goals) {
        char number[32];
        std::snprintf(number, sizeof number, "%g", g.value);
        if (!label.empty()) label += " || ";
        label += std::string("goal ") + g.op + " " + number + " " + g.unit + ": " + g.title + " [" + g.metric + "]";
    }
    state.SetLabel(label);
}

inline void SetGoal(benchmark::State& state, const char* op, double value, const char* unit, const std::string& title,
                    const char* metric) {
    SetGoals(state, {Goal{op, value, unit, title, metric}});
}

}  // namespace polyx::bench
