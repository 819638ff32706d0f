// What a hint costs a frame of play: the live game's frames, headless, on a board of 12 shapes at
// rest, while the hint's search runs on its copy of the board (a slice each frame, the press's
// frame building the copy) against the same frames with no search. The search is asked for again
// as soon as one ends, so every measured frame of the second run carries one. Counters:
// worst_frame_ms (the slowest single frame, the one a player would see stall), mean_frame_ms, and
// searching (share of the measured frames with a search running; 1 means all of them).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "game_fixture.h"
#include "support/goal.h"

namespace polyx {
namespace {

using bench::Game;
using bench::Layout;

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
  double worst = 0.0, sum = 0.0;
  long frames = 0, searching = 0;
  for (auto _ : state) {
    gm.levelManager->timer = 60.f;
    const auto t0 = std::chrono::steady_clock::now();
    if (hint && gm.hintState != GameManager::HintState::searching) {
      gm.DropHint();
      gm.HintClick();  // as the button does, in this frame
    }
    g.app->Frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    worst = std::max(worst, ms);
    sum += ms;
    ++frames;
    if (gm.hintState == GameManager::HintState::searching) ++searching;
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["mean_frame_ms"] = frames ? sum / static_cast<double>(frames) : 0.0;
  state.counters["searching"] = frames ? static_cast<double>(searching) / static_cast<double>(frames) : 0.0;
}

void BM_FrameWithoutHint(benchmark::State& state) { FrameWhileHintSearches(state, false); }

void BM_FrameWhileHintSearches(benchmark::State& state) {
  // A frame of play at 60 Hz lasts 16.7 ms, drawing included; the search's slice and the copy's
  // making must leave most of it to the drawing.
  bench::SetGoal(state, "<=", 8, "ms", "worst frame of play while a hint search runs, headless", "worst_frame_ms");
  FrameWhileHintSearches(state, true);
}

BENCHMARK(BM_FrameWithoutHint)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWhileHintSearches)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace polyx
