// The level solver's speed, as build/polyx-levels runs it (tools/solver.cpp): the game headless in
// this process, a branch point saved and restored in place (tools/game_heap.h), shots at a
// person's pace. Its figure is game seconds simulated per CPU second of the whole search, on a
// few of the game's levels; beside it, what one branch costs: a shot played out for 1.5 s from a
// saved state, and the state put back.
#include "game_session.h"
#include "solver.h"
#include "support/goal.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace polyx;

const std::string& LevelsDir() {
  static const std::string dir = std::string(POLYX_SOURCE_ASSETS) + "/levels";
  return dir;
}

// Levels from the first to the last hundred, each solved within a second or so here.
constexpr int kLevels[] = {20, 60, 150, 250};

void BM_SolverGameSecondsPerCpuSecond(benchmark::State& state) {
  bench::SetGoal(state, ">=", 300, "x", "solver: game seconds per CPU second (in process, a person's pace)",
                 "game_s_per_cpu_s");
  double simSeconds = 0.0, cpuSeconds = 0.0;
  long frames = 0, shots = 0, solved = 0, solves = 0;
  for (auto _ : state) {
    for (const int level : kLevels) {
      SolveOptions o;
      o.level = level;
      o.seed = 1;
      o.levelsDir = LevelsDir();
      o.budgetSeconds = 60.0;
      const SolveResult r = Solve(o);
      if (!r.error.empty()) {
        state.SkipWithError(("level " + std::to_string(level) + ": " + r.error).c_str());
        return;
      }
      simSeconds += r.simSeconds;
      cpuSeconds += r.cpuSeconds;
      frames += r.frames;
      shots += r.tried;
      solved += r.solved ? 1 : 0;
      ++solves;
    }
  }
  state.counters["game_s_per_cpu_s"] = cpuSeconds > 0.0 ? simSeconds / cpuSeconds : 0.0;
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["shots"] = benchmark::Counter(static_cast<double>(shots), benchmark::Counter::kAvgIterations);
  state.counters["solved_share"] = solves > 0 ? static_cast<double>(solved) / static_cast<double>(solves) : 0.0;
}
BENCHMARK(BM_SolverGameSecondsPerCpuSecond)->Unit(benchmark::kMillisecond)->Iterations(1);

// One branch of the search: from a saved board, a shot played out 1.5 s, then the board put back.
void BM_SolverBranchInProcess(benchmark::State& state) {
  GameSession g;
  std::string error;
  if (!g.Init(LevelsDir(), 1, error) || !g.Start(60, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const long pace = static_cast<long>(1.5 / g.Dt() + 0.5);
  while (!g.AnyShooter() && g.FrameNumber() < 600) g.Frames(1);
  int shooter = -1;
  for (const ShapeView& s : g.ActiveShapes())
    if (s.mature && !s.removed) shooter = s.index;
  if (shooter < 0) {
    state.SkipWithError("no shape grew up");
    return;
  }
  GameSession::Saved here;
  g.Save(here);
  int turn = 0;
  for (auto _ : state) {
    const float dx = (turn++ % 2) ? 0.6f : -0.6f;
    if (!g.Launch(shooter, dx, 0.8f, 12.0f, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    g.Frames(pace);
    g.Restore(here);
  }
  state.counters["branches_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolverBranchInProcess)->Unit(benchmark::kMillisecond);

}  // namespace
