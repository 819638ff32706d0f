// The game's own costs, headless through the whole app: one frame of a crowded board, and a
// level start that places 40 shapes from the pool of a previous start, and the start of the
// largest level a file may hold.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/game_hooks.h"
#include "game/game_manager.h"
#include "levels/level_file.h"
#include "levels/level_manager.h"
#include "platform/app/app.h"

namespace polyx {
namespace {

namespace fs = std::filesystem;

const char* const kKinds[] = {"Cube", "Cone", "Sphere", "Cylinder", "Capsule", "Diamond"};

// A level file of `columns` x `rows` shapes on the board, kinds in stripes of one per column.
std::string Layout(int columns, int rows, float dx, float dz, int count) {
  std::string text;
  char line[64];
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      if (count-- <= 0) return text;
      std::snprintf(line, sizeof line, "(%.3f, 0.5, %.3f)\n", (static_cast<float>(c) - (columns - 1) / 2.f) * dx,
                    (static_cast<float>(r) - (rows - 1) / 2.f) * dz);
      text += std::string(kKinds[c % 6]) + "\n" + line;
    }
  return text;
}

struct Game {
  fs::path dir;
  std::unique_ptr<App> app;
  GameManager* gm = nullptr;

  explicit Game(const std::string& levelText) {
    dir = fs::temp_directory_path() / ("polyx-bench-gameplay-" + std::to_string(::getpid()));
    fs::create_directories(dir / "levels");
    std::ofstream(dir / "levels" / "level001.txt") << levelText;
    GameManager::instance = nullptr;
    AppConfig config;
    config.headless = true;
    config.scripted = true;
    config.dataDir = (dir / "data").string();
    config.levelsDir = (dir / "levels").string();
    config.seed = 7;
    app = std::make_unique<App>();
    std::string error;
    if (!app->Init(config, RegisterGame, error)) std::fprintf(stderr, "bench: %s\n", error.c_str());
    gm = GameManager::instance;
    for (int i = 0; i < 200; ++i) app->Frame();  // past the start-up and its first menu (2.5 s)
  }
  ~Game() {
    app.reset();
    GameManager::instance = nullptr;
    fs::remove_all(dir);
  }
  // The level start's own steps, without the menus around it.
  void Start() {
    gm->gameState = GameState::menu;
    gm->levelManager->ClearTheBoard();
    gm->levelManager->currentLevel = 1;
    if (!gm->levelManager->StartLevel(1)) std::fprintf(stderr, "bench: level 1 did not start\n");
    gm->SetGameComponents();
    gm->gameState = GameState::running;
  }
};

// 120 shapes, the overpopulation limit: the level is lost at once, and the frame is the shapes'
// work, the physics of 120 bodies on the walled board, and the controller's frame loop.
void BM_GameFrame120Shapes(benchmark::State& state) {
  Game g(Layout(10, 12, 1.0f, 1.15f, 120));
  g.Start();
  for (int i = 0; i < 120; ++i) g.app->Frame();  // grown up and fallen onto the board
  for (auto _ : state) g.app->Frame();
  state.counters["shapes"] = g.gm->levelManager->PolyxObjCount();
}
BENCHMARK(BM_GameFrame120Shapes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
