#pragma once
// The windowed side of the app: the SDL window, the renderer, and SDL events turned into the
// engine's input. Headless runs never make one.
#include "platform/input/input.h"

#include <memory>
#include <string>

namespace polyx {

class World;
struct SceneData;
struct AppConfig;
class UiEvents;

/// What the SDL events of one frame amounted to.
struct PumpedEvents {
  bool quit = false;        ///< the window was closed
  bool backKey = false;     ///< Escape or the Android back key went down
  int focusChange = 0;      ///< +1 gained, -1 lost, 0 no change
};

class PresentationHost {
 public:
  /// Opens the window and the renderer; null with `error` when no window can be had.
  static std::unique_ptr<PresentationHost> Create(const AppConfig& config, std::string& error);
  virtual ~PresentationHost() = default;

  /// Turns pending SDL events into touches (mouse = finger 0, touch fingers) and key presses;
  /// `interactive` false (scenario runs) ignores the mouse and keyboard but keeps the window alive.
  virtual PumpedEvents Pump(World& world, TouchTracker& touches, UiEvents& ui, bool interactive) = 0;
  /// The scene data is in: register its materials.
  virtual void SceneLoaded(const SceneData& scene) = 0;
  /// Draws the world and presents it.
  virtual void Draw(World& world) = 0;
  /// Writes the last drawn frame as PNG.
  virtual bool Screenshot(const std::string& path, std::string& error) = 0;
  /// The drawable size in pixels, as touches and rays use it.
  virtual glm::ivec2 ScreenSize() const = 0;
  /// Pixels of ScreenSize() per inch of the display; 0 when unknown.
  virtual float ScreenDpi() const = 0;
};

}  // namespace polyx
