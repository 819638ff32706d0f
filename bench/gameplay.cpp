// The game's own costs, headless through the whole app: one frame of a level in play, a level
// start that places 40 shapes from the pool of a previous start, and the start of the largest
// level a file may hold.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "game_fixture.h"
#include "levels/level_file.h"
#include "platform/scene/rigidbody.h"

namespace polyx {
namespace {

using bench::Game;
using bench::Layout;

// One whole frame of a level in play with N shapes: the shapes' work, the physics of the walled
// board, the controller's frame loop. Played as a player plays it: every 0.75 s one shape is
// launched across the board, so that shapes meet, clear and breed. The limit of shapes on the
// board is raised above N, so that no level starts out lost to overpopulation, and the level
// starts afresh every three seconds (untimed), so that the board keeps near N shapes. Counters:
// shapes (mean on the board over the measured frames) and running (share of those frames in
// which the level was in play; 1 means none was lost or won meanwhile).
void BM_GameFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Game g(Layout(8, 12, 1.2f, 1.1f, count));
  g.gm->maxPolyxObj = count + count / 2 + 1;
  LevelManager& lm = *g.gm->levelManager;
  std::mt19937 random(20240601u);
  std::uniform_real_distribution<float> heading(0.f, 2.f * std::numbers::pi_v<float>);
  constexpr int kFramesPerStart = 180;
  constexpr int kFramesBetweenMoves = 45;
  long frames = 0;
  long running = 0;
  double shapesSeen = 0;
  for (auto _ : state) {
    if (frames % kFramesPerStart == 0) {
      state.PauseTiming();
      g.Start();
      for (int i = 0; i < 90; ++i) g.app->Frame();  // grown up and fallen onto the board
      state.ResumeTiming();
    }
    if (frames % kFramesBetweenMoves == 0) {
      std::vector<Rigidbody*> shapes;
      for (GameObject* o : lm.gameObject()->children())
        if (o->activeInHierarchy())
          if (auto* rb = o->GetComponent<Rigidbody>()) shapes.push_back(rb);
      if (!shapes.empty()) {
        const float a = heading(random);
        shapes[static_cast<std::size_t>(frames / kFramesBetweenMoves) % shapes.size()]->AddForce(
            {14.f * std::cos(a), 0.5f, 14.f * std::sin(a)}, ForceMode::VelocityChange);
      }
    }
    g.app->Frame();
    running += g.gm->gameState == GameState::running ? 1 : 0;
    shapesSeen += lm.PolyxObjCount();
    ++frames;
  }
  state.counters["shapes"] = shapesSeen / static_cast<double>(std::max(1L, frames));
  state.counters["running"] = static_cast<double>(running) / static_cast<double>(std::max(1L, frames));
}
BENCHMARK(BM_GameFrame)->Arg(20)->Arg(60)->Arg(120)->Arg(240)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// StartLevel of a 40-shape level whose shapes all come from the pool of the previous start.
void BM_StartLevel40ShapesWarmPool(benchmark::State& state) {
  Game g(Layout(8, 5, 1.2f, 2.5f, 40));
  g.Start();
  LevelManager& lm = *g.gm->levelManager;
  for (auto _ : state) {
    state.PauseTiming();
    g.gm->gameState = GameState::menu;
    lm.ClearTheBoard();
    state.ResumeTiming();
    lm.StartLevel(1);
  }
  state.counters["shapes"] = lm.PolyxObjCount();
  state.counters["children"] = static_cast<double>(lm.gameObject()->children().size());
}
BENCHMARK(BM_StartLevel40ShapesWarmPool)->Unit(benchmark::kMicrosecond);

// The largest level a file may hold, started on a fresh board (every shape a new object): its
// first frame, and its first second of play.
void BM_LargestLevelStartAndFirstSecond(benchmark::State& state) {
  const int shapes = static_cast<int>(kMaxLevelShapes);
  for (auto _ : state) {
    state.PauseTiming();
    auto g = std::make_unique<Game>(Layout(16, 15, 0.6f, 0.6f, shapes));
    state.ResumeTiming();
    g->Start();
    for (int i = 0; i < state.range(0); ++i) g->app->Frame();
    state.PauseTiming();
    state.counters["placed"] = g->gm->levelManager->PolyxObjCount();
    g.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LargestLevelStartAndFirstSecond)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(1)->Arg(60);

}  // namespace
}  // namespace polyx
