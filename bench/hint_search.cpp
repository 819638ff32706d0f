// What a hint costs a frame of play: the live game's frames, headless, on a board of 12 shapes at
// rest, while the hint's search runs on its copy of the board (a slice each frame, the press's
// frame building the copy) against the same frames with no search. The search is asked for again
// as soon as one ends, so every measured frame of the second run carries one. Counters:
// worst_frame_ms (the slowest single frame, the one a player would see stall), mean_frame_ms, and
// searching (share of the measured frames with a search running; 1 means all of them); the worst
// frame also in CPU time of the game's thread (worst_frame_cpu_ms), which other work on the
// machine does not stretch, and apart for the press's frame, which makes the copy of the board,
// and for the frames that run the search's slices.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <time.h>

#include "game_fixture.h"
#include "levels/level_table.h"
#include "support/goal.h"

namespace polyx {
namespace {

using bench::Game;
using bench::Layout;

// CPU seconds of this thread (the game and its hint search run on it alone).
double ThreadCpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void FrameWhileHintSearches(benchmark::State& state, bool hint) {
  Game g(Layout(4, 3, 2.2f, 2.6f, 12));
  g.Start();
  for (int i = 0; i < 120; ++i) g.app->Frame();  // grown up and settled
  GameManager& gm = *g.gm;
  // As after two losses in a row of this level: the button is offered.
  gm.hintLevel = gm.levelManager->currentLevel;
  gm.lossesInARow = 2;
  // The level's clock and moves do not run out while measuring.
  gm.levelManager->moves = 9;
  double worst = 0.0, worstCpu = 0.0, worstPressCpu = 0.0, sum = 0.0;
  long frames = 0, searching = 0;
  for (auto _ : state) {
    gm.levelManager->timer = 60.f;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuMs();
    const bool press = hint && gm.hintState != GameManager::HintState::searching;
    if (press) {
      gm.DropHint();
      gm.HintClick();  // as the button does, in this frame
    }
    g.app->Frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    worst = std::max(worst, ms);
    const double cpu = ThreadCpuMs() - c0;
    (press ? worstPressCpu : worstCpu) = std::max(press ? worstPressCpu : worstCpu, cpu);
    sum += ms;
    ++frames;
    if (gm.hintState == GameManager::HintState::searching) ++searching;
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["worst_frame_cpu_ms"] = std::max(worstCpu, worstPressCpu);
  state.counters["worst_press_frame_cpu_ms"] = worstPressCpu;  // the frame that makes the copy
  state.counters["worst_slice_frame_cpu_ms"] = worstCpu;       // the frames of the search's slices
  state.counters["mean_frame_ms"] = frames ? sum / static_cast<double>(frames) : 0.0;
  state.counters["searching"] = frames ? static_cast<double>(searching) / static_cast<double>(frames) : 0.0;
}

void BM_FrameWithoutHint(benchmark::State& state) { FrameWhileHintSearches(state, false); }

void BM_FrameWhileHintSearches(benchmark::State& state) {
  // A frame of play at 60 Hz lasts 16.7 ms, drawing included; the search's slice and the copy's
  // making must leave most of it to the drawing.
  bench::SetGoal(state, "<=", 8, "ms", "worst frame of play while a hint search runs, headless (CPU)",
                 "worst_frame_cpu_ms");
  FrameWhileHintSearches(state, true);
}

BENCHMARK(BM_FrameWithoutHint)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWhileHintSearches)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace polyx

namespace polyx {
namespace {

// How soon a hint comes on shipped levels at their start, with their own moves and time: the
// frames of play from the press to the ghost line (found = 1) or to "No hint found" (found = 0).
void BM_HintOnShippedLevel(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  char name[32];
  std::snprintf(name, sizeof name, "/levels/level%03d.txt", level);
  std::ifstream in(std::string(POLYX_SOURCE_ASSETS) + name);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  double found = 0.0, frames = 0.0, simulated = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    bench::Game g(text);
    g.Start();
    GameManager& gm = *g.gm;
    const LevelData& limits = gm.levelManager->level_data[static_cast<std::size_t>(level - 1)];
    gm.levelManager->timer = limits.timer;
    gm.levelManager->moves = limits.moves;
    for (int i = 0; i < 60; ++i) g.app->Frame();  // grown up
    gm.hintLevel = gm.levelManager->currentLevel;
    gm.lossesInARow = 2;
    state.ResumeTiming();
    gm.HintClick();
    int n = 0;
    while (gm.hintState == GameManager::HintState::searching && n < 1000) {
      g.app->Frame();
      ++n;
    }
    found = gm.hintState == GameManager::HintState::shown ? 1.0 : 0.0;
    frames = n;
    simulated = static_cast<double>(gm.hintFramesSimulated);
  }
  state.counters["found"] = found;
  state.counters["frames_of_play"] = frames;
  state.counters["copy_frames"] = simulated;
}

BENCHMARK(BM_HintOnShippedLevel)->Arg(12)->Arg(30)->Arg(60)->Arg(120)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace polyx
