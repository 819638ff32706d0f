#pragma once
// The whole game in this process, headless, on the fixture levels, driven by runner commands: the
// way the soak run plays it.
#include "app/game_hooks.h"
#include "app/scenario_runner.h"
#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "platform/app/app.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace polyx::test {

struct SoakApp {
  /// Starts the game on `dataDir` (created when missing) with a fixed seed.
  explicit SoakApp(const std::string& dataDir, uint64_t seed = 5) {
    AppConfig cfg;
    cfg.headless = true;
    cfg.scripted = true;
    cfg.dataDir = dataDir;
    cfg.levelsDir = std::string(POLYX_TEST_DATA) + "/gameplay/levels";
    cfg.seed = seed;
    std::string error;
    app = std::make_unique<App>();
    ok = app->Init(cfg, RegisterGame, error);
    EXPECT_TRUE(ok) << error;
    runner = std::make_unique<ScenarioRunner>(*app);
    InstallGameCommands(*runner);
  }
  /// Runs one runner command; a refusal fails the test.
  void Run(const std::string& line) {
    std::string error;
    EXPECT_TRUE(runner->RunLine(line, error)) << line << ": " << error;
  }
  /// Names of the active shapes on the board.
  std::vector<std::string> Shapes() const {
    std::vector<std::string> names;
    for (GameObject* c : GameManager::instance->levelManager->gameObject()->children())
      if (c->activeInHierarchy()) names.push_back(c->name());
    return names;
  }

  bool ok = false;
  std::unique_ptr<App> app;
  std::unique_ptr<ScenarioRunner> runner;
};

}  // namespace polyx::test
