#pragma once
// The whole game, headless, on a level file of the benchmark's own: the app with the game's
// scene, started past its first menu, with a level of `count` shapes ready to start.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/game_hooks.h"
#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "platform/app/app.h"

namespace polyx::bench {

inline const char* const kKinds[] = {"Cube", "Cone", "Sphere", "Cylinder", "Capsule", "Diamond"};

/// A level file of `columns` x `rows` shapes a layer, `count` in all, layers 1.2 apart from
/// y = 0.5 up; kinds in stripes of one per column.
inline std::string Layout(int columns, int rows, float dx, float dz, int count) {
  std::string text;
  char line[80];
  for (int i = 0; i < count; ++i) {
    const int c = i % columns;
    const int r = (i / columns) % rows;
    const int layer = i / (columns * rows);
    std::snprintf(line, sizeof line, "(%.3f, %.3f, %.3f)\n", (static_cast<float>(c) - (columns - 1) / 2.f) * dx,
                  0.5f + 1.2f * static_cast<float>(layer), (static_cast<float>(r) - (rows - 1) / 2.f) * dz);
    text += std::string(kKinds[c % 6]) + "\n" + line;
  }
  return text;
}

struct Game {
  std::filesystem::path dir;
  std::unique_ptr<App> app;
  GameManager* gm = nullptr;

  explicit Game(const std::string& levelText) {
    namespace fs = std::filesystem;
    static int made = 0;
    dir = fs::temp_directory_path() /
          ("polyx-bench-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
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
    std::filesystem::remove_all(dir);
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  /// The level start's own steps, without the menus around it; the game is running after it.
  void Start() {
    gm->gameState = GameState::menu;
    gm->levelManager->ClearTheBoard();
    gm->levelManager->currentLevel = 1;
    if (!gm->levelManager->StartLevel(1)) std::fprintf(stderr, "bench: level 1 did not start\n");
    gm->SetGameComponents();
    gm->gameState = GameState::running;
  }
};

}  // namespace polyx::bench
