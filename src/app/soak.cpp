// The soak run. A player who never stops: random launches through the drag of a finger, pauses,
// restarts, level changes, focus changes, back-key presses and taps on whatever button is up, with
// the program itself restarted on the same data folder every so often. After every frame the watch
// checks the game; the first fault ends the run with one line naming it.
#include "app/soak.h"

#include "app/command_line.h"
#include "app/game_hooks.h"
#include "app/scenario_runner.h"
#include "app/soak_watch.h"
#include "game/game_manager.h"
#include "levels/level_file.h"
#include "levels/level_manager.h"
#include "platform/app/app.h"
#include "platform/storage/resources.h"
#include "platform/util/uniform.h"
#include "platform/ui/widgets.h"
#include "shapes/player.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace polyx {

namespace {

using Clock = std::chrono::steady_clock;

/// Resident memory of this process in kB (VmRSS), or -1 when it cannot be read.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

std::string Mb(long kb) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(kb) / 1024.0);
  return buf;
}

/// How much resident memory may grow between the end of the warm-up and the end of the run.
constexpr long kMemoryMarginKb = 10 * 1024;

/// The levels that can be played, and how many shapes each places.
struct PlayableLevels {
  std::vector<int> numbers;
  std::vector<int> shapes = std::vector<int>(LevelManager::kNumberOfLevels, 0);  ///< index = level - 1
};

PlayableLevels FindLevels(const AppConfig& cfg) {
  const Resources res(cfg.assetsDir.empty() ? Resources::DefaultAssetsDir() : cfg.assetsDir, cfg.levelsDir);
  PlayableLevels found;
  for (int n = 1; n <= LevelManager::kNumberOfLevels; ++n) {
    const std::string name = LevelResourceName(n);
    const std::optional<std::string> text = res.LoadText(name);
    if (!text) continue;
    const int shapes = static_cast<int>(ReadLevelFile(*text, name).shapes.size());
    if (shapes == 0) continue;
    found.numbers.push_back(n);
    found.shapes[static_cast<size_t>(n - 1)] = shapes;
  }
  return found;
}

/// One soak player: picks the next thing to do from what the screen shows.
class SoakPlayer {
 public:
  SoakPlayer(ScenarioRunner& runner, std::mt19937_64& rng, const std::vector<int>& levels,
             std::function<long long()> frames)
      : runner_(runner), rng_(rng), frames_(std::move(frames)), levels_(levels) {}

  /// The last runner commands given, oldest first, each after the frame count and the state it
  /// began at (for the report of a fault).
  std::string Recent() const {
    std::string text;
    for (size_t i = 0; i < recent_.size(); ++i) {
      const std::string& r = recent_[(next_ + i) % recent_.size()];
      if (!r.empty()) text += (text.empty() ? "" : " | ") + r;
    }
    return text;
  }
  /// The runner command given last.
  const std::string& last() const { return last_; }

  /// Does one thing. Returns false with `fault` set when the game failed where it must not.
  bool Step(std::string& fault) {
    GameManager* gm = GameManager::instance;
    if (!gm || !gm->startUpDone) return Do("frames 10");
    const double r = Uniform(0.0, 1.0);
    switch (gm->gameState) {
      case GameState::menu:
        if (r < 0.7) return StartLevel(fault);
        if (r < 0.85) return PressAnyButton();
        if (r < 0.9) return BackKey();
        return Do("frames " + std::to_string(Int(1, 60)));
      case GameState::running:
        if (r < 0.55) return Launch();
        if (r < 0.68) return Do("frames " + std::to_string(Int(1, 120)));
        if (r < 0.73) return (Int(0, 1) ? Do("press doPause") : BackKey());
        if (r < 0.77) return Do("focus false") && Do("frames " + std::to_string(Int(1, 30))) && Do("focus true");
        if (r < 0.8) return StartLevel(fault);
        if (r < 0.86) return Swipe();
        if (r < 0.9) return PressAnyButton();
        return Do("frames 30");
      case GameState::paused:
        if (r < 0.3) return Do("press UnPause");
        if (r < 0.45) return BackKey();
        if (r < 0.6) return Do("press pauseMenuRestartClick");
        if (r < 0.7) return Do("press pauseMenuExitClick");
        if (r < 0.8) return Do("focus false") && Do("focus true");
        if (r < 0.9) return PressAnyButton();
        return Do("frames " + std::to_string(Int(1, 30)));
      case GameState::lost:
      case GameState::winning: {
        static const char* const kEndButtons[] = {"press LostWinRestartClick", "press WinNextClick",
                                                  "press LostOnExitClick",     "press WinOnExitClick",
                                                  "press OnAwardPanelCancelClick", "press OnAwardPanelAwardClick"};
        if (r < 0.4) return Do("frames " + std::to_string(Int(10, 240)));
        if (r < 0.75) return Do(kEndButtons[Int(0, 5)]);
        if (r < 0.85) return BackKey();
        if (r < 0.95) return PressAnyButton();
        return StartLevel(fault);
      }
    }
    return Do("frames 1");
  }

 private:
  double Uniform(double lo, double hi) { return UniformReal(rng_, lo, hi); }
  int Int(int lo, int hi) { return UniformInt(rng_, lo, hi); }

  /// Runs one runner command; a refusal (no such button up, a drag off the screen) is no fault.
  bool Do(const std::string& line) {
    Note(line);
    std::string ignored;
    runner_.RunLine(line, ignored);
    return true;
  }

  /// The back key goes down in the next frame, which is run at once, so that the key cannot land
  /// inside a later command.
  bool BackKey() { return Do("key back") && Do("frames 1"); }

  bool StartLevel(std::string& fault) {
    // A level start already under way (the board swinging back) finishes first: the runner's start
    // would otherwise race it for the level number.
    GameManager* gm = GameManager::instance;
    for (int i = 0; i < 600 && gm->doInitRotate; ++i) Do("frames 1");
    const int n = levels_[static_cast<size_t>(Int(0, static_cast<int>(levels_.size()) - 1))];
    std::string error;
    Note("start " + std::to_string(n));
    if (!runner_.RunLine("start " + std::to_string(n), error)) {
      fault = "starting level " + std::to_string(n) + " failed: " + error;
      return false;
    }
    return true;
  }

  /// A drag of a grown shape: aimed at a shape of another kind, or anywhere, with a random force.
  bool Launch() {
    GameManager* gm = GameManager::instance;
    std::vector<GameObject*> ready, all;
    for (GameObject* c : gm->levelManager->gameObject()->children()) {
      if (!c->activeInHierarchy()) continue;
      all.push_back(c);
      if (const Player* p = c->GetComponent<Player>(); p && p->isMature && !p->objectRemoved) ready.push_back(c);
    }
    if (ready.empty()) return Do("frames 10");
    GameObject* shape = ready[static_cast<size_t>(Int(0, static_cast<int>(ready.size()) - 1))];
    const std::string force = std::to_string(Uniform(3.0, 16.0));
    std::vector<GameObject*> targets;
    for (GameObject* o : all)
      if (o->name().substr(0, 3) != shape->name().substr(0, 3)) targets.push_back(o);
    if (!targets.empty() && Uniform(0.0, 1.0) < 0.7) {
      GameObject* t = targets[static_cast<size_t>(Int(0, static_cast<int>(targets.size()) - 1))];
      Do("launch " + shape->name() + " at " + t->name() + " " + force);
    } else {
      Do("launch " + shape->name() + " dir " + std::to_string(Uniform(-1.0, 1.0)) + " " +
         std::to_string(Uniform(-1.0, 1.0)) + " " + force);
    }
    return Do("frames " + std::to_string(Int(1, 90)));
  }

  /// A finger across the screen: grabs a shape or turns the board, as a player's thumb would.
  bool Swipe() {
    const glm::ivec2 size = runner_.app().config().size;
    auto x = [&] { return std::to_string(Int(0, size.x - 1)); };
    auto y = [&] { return std::to_string(Int(0, size.y - 1)); };
    const std::string finger = std::to_string(Int(0, 3));
    Do("touch down " + finger + " " + x() + " " + y());
    Do("frames 1");
    for (int i = Int(1, 4); i > 0; --i) {
      Do("touch move " + finger + " " + x() + " " + y());
      Do("frames " + std::to_string(Int(1, 5)));
    }
    Do(std::string(Int(0, 4) ? "touch up " : "touch cancel ") + finger + " " + x() + " " + y());
    return Do("frames 2");
  }

  /// A tap on any button that is up, except leaving the app (the soak restarts it on its own).
  bool PressAnyButton() {
    std::vector<std::string> handlers;
    for (GameObject* o : runner_.app().world().objects()) {
      if (!o->activeInHierarchy()) continue;
      if (const auto* b = o->GetComponent<Button>(); b && b->enabled() && b->interactable && b->handler != "exitClick")
        handlers.push_back(b->handler);
    }
    if (handlers.empty()) return Do("frames 1");
    return Do("press " + handlers[static_cast<size_t>(Int(0, static_cast<int>(handlers.size()) - 1))]);
  }

  void Note(const std::string& line) {
    last_ = line;
    const GameManager* gm = GameManager::instance;
    recent_[next_] = std::to_string(frames_()) + (gm ? std::string(" ") + GameStateName(gm->gameState) : "") + ": " + line;
    next_ = (next_ + 1) % recent_.size();
  }

  ScenarioRunner& runner_;
  std::mt19937_64& rng_;
  std::string last_;                        ///< the last runner command given
  std::array<std::string, 16> recent_{};    ///< the last commands, a ring from next_
  size_t next_ = 0;                         ///< where the next command goes in recent_
  std::function<long long()> frames_;       ///< frames played so far
  const std::vector<int>& levels_;
};

/// A data folder of its own for a soak that was given none, removed at the end unless cleared.
struct TempDataFolder {
  std::string path;
  ~TempDataFolder() {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

int RunSoak(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  const uint64_t seed = cl.app.seed ? *cl.app.seed : std::random_device{}();
  AppConfig cfg = cl.app;
  TempDataFolder temp;
  if (cfg.dataDir.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "polyx-soak-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      err << "polyx: soak: cannot make a temporary data folder\n";
      return 2;
    }
    temp.path = cfg.dataDir = pattern;
  }
  const PlayableLevels levels = FindLevels(cfg);
  if (levels.numbers.empty()) {
    err << "polyx: soak: no playable level files in "
        << (cfg.levelsDir.empty() ? std::string("the shipped levels") : cfg.levelsDir) << "\n";
    return 2;
  }
  out << "soak: " << cl.soakSeconds << " s, seed " << seed << ", " << levels.numbers.size()
      << " levels, data folder " << cfg.dataDir << std::endl;

  std::mt19937_64 rng(seed);
  SoakWatch watch(cfg.dataDir, levels.shapes);
  const Clock::time_point begin = Clock::now();
  const Clock::time_point end = begin + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(cl.soakSeconds));
  // Memory is compared from the end of the warm-up, once pools, caches and a restart have settled.
  const Clock::time_point warmEnd = begin + (end - begin) / 4;
  long warmKb = -1, endKb = -1;
  bool lastQuitWasClean = true;
  std::string fault;
  std::string lastCommand, recent;
  auto report = [&](const std::string& what) {
    temp.path.clear();  // the data folder of a failed soak is kept for a look
    const SoakTally& t = watch.tally();
    err << "polyx: soak: " << what << " (frame " << t.frames << ", run " << t.restarts + 1 << ", seed " << seed
        << (lastCommand.empty() ? std::string() : ", after '" + lastCommand + "'") << ")\n";
    if (!recent.empty()) err << "polyx: soak: the commands before it, each after its frame and state: " << recent << "\n";
    return 1;
  };

  for (long long life = 0; Clock::now() < end; ++life) {
    if (!watch.BeforeLife(fault)) return report(fault);
    cfg.seed = seed * 1000003ULL + static_cast<uint64_t>(life);
    auto app = std::make_unique<App>();
    std::string error;
    if (!app->Init(cfg, RegisterGame, error)) return report("the program did not start: " + error);
    watch.BeginLife(*app, lastQuitWasClean);
    ScenarioRunner runner(*app);
    InstallGameCommands(runner);
    runner.SetFrameObserver([&] {
      if (fault.empty()) watch.Check(*app, true, fault);
    });
    SoakPlayer player(runner, rng, levels.numbers, [&watch] { return watch.tally().frames; });
    // Each run of the program lasts 20 to 80 s of game time, and plays at least one step however
    // slow the machine: a short soak on a busy one still plays.
    const long long lifeEnd = watch.tally().frames + UniformInt<long long>(rng, 1200, 4800);
    for (bool first = true; watch.tally().frames < lifeEnd && (first || Clock::now() < end) && !app->quitting();
         first = false) {
      const bool stepped = player.Step(fault);
      lastCommand = player.last();
      recent = player.Recent();
      if (!stepped || !fault.empty()) return report(fault);
      if (!watch.Check(*app, false, fault)) return report(fault);
      if (warmKb < 0 && Clock::now() >= warmEnd && life > 0) warmKb = ResidentKb();
      endKb = ResidentKb();
    }
    // Most runs end as the platform ends an app (its quit handling saves), the last one always;
    // some are simply dropped, as a phone drops an app in the background.
    lastQuitWasClean = app->quitting() || Clock::now() >= end || UniformInt(rng, 0, 3) != 0;
    lastCommand = lastQuitWasClean ? "quit" : "(program dropped)";
    if (lastQuitWasClean && !app->quitting()) app->Quit();
    if (!watch.Check(*app, false, fault)) return report(fault);
    app.reset();
    if (Clock::now() < end) watch.NoteRestart();
  }
  if (warmKb < 0) warmKb = endKb;

  const SoakTally& t = watch.tally();
  out << "soak: " << t.frames << " frames, " << t.levelsStarted << " levels started, " << t.wins << " wins, "
      << t.losses << " losses, " << t.restarts << " restarts, " << t.saves << " saves; resident memory "
      << Mb(warmKb) << " after warm-up, " << Mb(endKb) << " at the end" << std::endl;
  lastCommand.clear();
  recent.clear();
  if (endKb - warmKb > kMemoryMarginKb)
    return report("resident memory grew by " + Mb(endKb - warmKb) + " after the warm-up, more than " +
                  Mb(kMemoryMarginKb));
  return 0;
}

}  // namespace polyx
