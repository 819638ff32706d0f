// The level solver's costs: how fast the real game simulates a 20-shape board headless on one
// core (the solver's whole work is such frames), and what one branch costs — a copy of the
// process that takes a shot and plays it out until the board settles.
#include "app/game_hooks.h"
#include "app/scenario_runner.h"
#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "platform/app/app.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace polyx;

// A board of 20 shapes in five rows of four, three kinds, none touching.
std::string TwentyShapeLevel() {
  static const char* kinds[] = {"Cube", "Sphere", "Cone"};
  std::string s;
  int k = 0;
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 4; ++col)
      s += std::string(kinds[k++ % 3]) + "\n(" + std::to_string(-3.3 + 2.2 * col) + ", 0.5, " +
           std::to_string(-5.0 + 2.5 * row) + ")\n";
  return s;
}

struct Game {
  fs::path dir;
  std::unique_ptr<App> app;
  std::unique_ptr<ScenarioRunner> runner;

  explicit Game(unsigned seed) {
    dir = fs::temp_directory_path() / ("polyx-bench-solver-" + std::to_string(::getpid()));
    fs::create_directories(dir / "levels");
    fs::create_directories(dir / "data");
    std::ofstream(dir / "levels" / "level001.txt") << TwentyShapeLevel();
    GameManager::instance = nullptr;
    AppConfig c;
    c.headless = true;
    c.scripted = true;
    c.levelsDir = (dir / "levels").string();
    c.dataDir = (dir / "data").string();
    c.seed = seed;
    app = std::make_unique<App>();
    std::string error;
    if (!app->Init(c, RegisterGame, error)) std::abort();
    runner = std::make_unique<ScenarioRunner>(*app);
    InstallGameCommands(*runner);
    if (!runner->RunLine("start 1", error)) std::abort();
    runner->Frames(60);  // grown up
  }
  // The first active shape's name.
  std::string AnyShape() const {
    for (GameObject* c : GameManager::instance->levelManager->gameObject()->children())
      if (c->activeInHierarchy()) return c->name();
    return "";
  }
};

// One game for the whole run: the game keeps shared instances (controller, ad manager) that only
// one app per process may own, and the benchmark library calls each benchmark more than once.
Game& TheGame() {
  static Game* game = new Game(3);
  // The app itself is left to the process's end; its scratch folder is not.
  static const struct Cleanup {
    fs::path dir;
    ~Cleanup() { fs::remove_all(dir); }
  } cleanup{game->dir};
  return *game;
}

// Simulated seconds per wall second: a shot every second across the board, as a search plays.
void BM_SolverSimulation20Shapes(benchmark::State& state) {
  Game& g = TheGame();
  const float dt = g.app->config().dt;
  long frames = 0;
  int shot = 0;
  for (auto _ : state) {
    std::string error;
    const std::string name = g.AnyShape();
    if (!name.empty() && GameManager::instance->levelManager->moves > 0)
      g.runner->RunLine("launch " + name + " dir " + (shot++ % 2 ? "0 1" : "0 -1") + " 8", error);
    g.runner->Frames(60);
    frames += 63;
    // A board that was cleared or lost is started again, so every second has shapes to move.
    if (GameManager::instance->gameState != GameState::running || GameManager::instance->levelManager->PolyxObjCount() < 10) {
      g.runner->RunLine("start 1", error);
      g.runner->Frames(60);
      frames += 60;
    }
  }
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(static_cast<double>(frames) * dt, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolverSimulation20Shapes)->Unit(benchmark::kMillisecond)->UseRealTime();

// One branch of the search: fork, take a shot, play 1.5 s, report, reap.
void BM_SolverBranchByFork(benchmark::State& state) {
  Game& g = TheGame();
  std::string error;
  g.runner->RunLine("start 1", error);
  g.runner->Frames(60);
  const std::string name = g.AnyShape();
  for (auto _ : state) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::string error;
      g.runner->RunLine("launch " + name + " dir 0 1 10", error);
      g.runner->Frames(90);
      ::_exit(GameManager::instance->levelManager->PolyxObjCount() >= 0 ? 0 : 1);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    benchmark::DoNotOptimize(st);
  }
  state.counters["branches_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolverBranchByFork)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
