#pragma once
// The app: makes the world from the scene data, owns the services (preferences, resources,
// audio, window), feeds input in and runs frames, headless or in a window.
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/ui_events.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace polyx {

class Prefs;
class Resources;
class AudioSystem;
class PresentationHost;
class Services;

struct AppConfig {
  bool headless = false;
  bool scripted = false;          ///< a scenario drives the frames (fixed frame time, scripted input)
  std::string dataDir;            ///< empty: the per-user folder
  std::string levelsDir;          ///< empty: the shipped levels
  std::string assetsDir;          ///< empty: found next to the binary or in the source tree
  std::optional<uint64_t> seed;   ///< the game's random generator; none: from the clock
  float dt = 1.f / 60.f;          ///< frame time of headless and scenario runs
  glm::ivec2 size{540, 960};      ///< screen size in pixels
  std::vector<std::pair<std::string, int>> prefs;  ///< stored before start-up
  bool adsOffline = false;        ///< the ad network cannot be reached
  bool socialOffline = false;     ///< the social network cannot be reached
  /// Nothing is read from or written to disk but the assets and levels: no data folder, the
  /// preferences (those of `prefs`) kept in memory. Headless only.
  bool keepNothing = false;
};

class App {
 public:
  App();
  ~App();

  /// Builds everything and begins the world's lifecycle. `registerGame` adds the game's
  /// component types. Returns false with a one-line message in `error`.
  bool Init(const AppConfig& config, const std::function<void(ComponentRegistry&)>& registerGame, std::string& error);

  /// One frame: input, the world's frame, audio, drawing.
  void Frame();
  /// Runs frames until the app quits (interactive play).
  void Run();
  /// Quit as the platform would: quit handling runs, the preferences are flushed.
  void Quit();
  bool quitting() const { return quitting_; }
  /// Why the app had to stop on its own (a frame that could not be drawn); empty otherwise.
  const std::string& failure() const { return failure_; }

  // Scripted input for the next frame.
  TouchTracker& touches() { return touches_; }
  void PressBackNextFrame() { backPending_ = true; }
  void SetFocus(bool focus);
  UiEvents& ui() { return ui_; }

  /// A second app on the same scene, assets, levels and component types, headless and scripted
  /// (frames of `config().dt`), keeping nothing on disk, its preferences a copy of this one's and
  /// its screen this one's size. It shares no state with this app but what the game keeps in
  /// static fields; the caller keeps those apart. Null with `error` when it cannot start.
  std::unique_ptr<App> MakeHeadlessCopy(uint64_t seed, std::string& error) const;

  /// Writes the last drawn frame as PNG (windowed runs only).
  bool Screenshot(const std::string& path, std::string& error);

  World& world() { return *world_; }
  Prefs& prefs() { return *prefs_; }
  AudioSystem& audio() { return *audio_; }
  Resources& resources() { return *resources_; }
  Services& services() { return *services_; }
  const SceneData& scene() const { return scene_; }
  const AppConfig& config() const { return config_; }
  std::string dataDir() const { return dataDir_; }

 private:
  void PumpEvents();

  AppConfig config_;
  std::string dataDir_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Services> services_;  ///< ad and social network clients; after the world in life
  std::unique_ptr<PresentationHost> presentation_;  ///< window, renderer, SDL input; null headless
  ComponentRegistry registry_;
  std::function<void(ComponentRegistry&)> registerGame_;  ///< what Init was given, for copies
  SceneData scene_;
  TouchTracker touches_;
  UiEvents ui_;
  bool backPending_ = false;
  bool quitting_ = false;
  std::string failure_;
  double lastTicks_ = 0.0;
};

/// The per-user data folder (created when missing); empty with `error` when none can be had.
std::string DefaultDataDir(std::string& error);

}  // namespace polyx
