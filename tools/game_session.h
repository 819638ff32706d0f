#pragma once
// One attempt at a level in the real game, headless and in this process: the whole app with its
// scene, driven through the scenario runner's own commands (`start`, `launch`), so every shot
// goes down the same touch path a finger takes. There is one game per process (the controller
// has a shared instance); the solver branches by saving the game's state and restoring it
// (Save, Restore; see game_heap.h).
#include "game_heap.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace polyx {

class App;
class ScenarioRunner;
class GameManager;

/// What a tool sees of one shape on the board.
struct ShapeView {
  int index = 0;          ///< position among the level manager's children: placement order
  std::string name;       ///< object name, e.g. "Cube3"
  int kind = -1;          ///< kind index of the name's prefix (levels/kind.h)
  glm::vec3 pos{0.f};     ///< world position
  float speed = 0.f;      ///< length of the velocity
  bool active = false;    ///< on the board (active in hierarchy)
  bool mature = false;    ///< grown up: may be launched by a person
  bool removed = false;   ///< removal has begun
};

/// The board's inner edges in world x and z, read from the frame's four walls.
struct BoardBounds {
  float minX = -5.f, maxX = 5.f, minZ = -7.f, maxZ = 7.f;
};

class GameSession {
 public:
  /// A saved moment of the game: restoring it puts back every byte the game's state is made of.
  struct Saved {
    game_heap::Snapshot heap;
    long frame = 0;
    size_t steps = 0;     ///< commands run by then (see history_)
    long lastFrames = 0;  ///< frames of the last of them, when it is a run of frames
  };

  GameSession();
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  /// Builds the app headless and scripted with `seed`, the level files of `levelsDir` and a
  /// fresh private data folder. False with `error` when the app cannot start.
  bool Init(const std::string& levelsDir, unsigned long long seed, std::string& error);
  /// Starts `level` through the runner's `start`; false with `error` when it does not run.
  bool Start(int level, std::string& error);
  /// Runs n frames.
  void Frames(long n);
  /// Saves the game as it is now (between frames).
  void Save(Saved& out) const;
  /// Puts the game back to `s`, taken from this session.
  void Restore(Saved& s);
  /// Launches shape `index` along the board direction (dx, dz) with `force` through the runner's
  /// `launch ... dir`; false with `error` when the runner refuses or no move was used.
  bool Launch(int index, float dx, float dz, float force, std::string& error);

  /// Every child of the level manager, in child order.
  std::vector<ShapeView> Shapes() const;
  /// Active shapes only.
  std::vector<ShapeView> ActiveShapes() const;
  /// "running", "winning", "lost", ...
  std::string State() const;
  bool Running() const;
  bool Won() const;
  /// True when a move is in progress or any active shape moves faster than the settling speed.
  bool Moving() const;
  /// True when an active shape has grown up and is not being removed: a person could shoot it.
  bool AnyShooter() const;
  int MovesLeft() const;
  float TimeLeft() const;
  int ActiveCount() const;
  /// Frames run since the level started.
  long FrameNumber() const { return frame_; }
  /// Frames run by this session in all, also those a Restore took back.
  long FramesRun() const { return run_; }
  float Dt() const;
  /// The screen point of a world point, if the camera sees it; pixels, origin lower left.
  std::optional<glm::vec2> ScreenOf(const glm::vec3& p) const;
  glm::vec2 ScreenSize() const;
  BoardBounds Bounds() const;
  /// Everything a player could tell two games apart by, as raw bytes: each shape's name, activity,
  /// pose, velocities and growth, the clock, moves, scores, combo and state, the game's time.
  /// Two games in the same state give the same bytes.
  std::string StateBytes() const;
  /// The drag factor of a shape's aim (force per unit of drag).
  float MagMultiplier(int index) const;

 private:
  /// Makes the app afresh (the seed and folders of Init).
  bool Build(std::string& error);

  /// One command given to the game since Start: a runner line, or a run of frames (line empty).
  struct Step {
    std::string line;
    long frames = 0;
  };

  std::unique_ptr<App> app_;
  std::string levelsDir_;
  unsigned long long seed_ = 0;
  std::vector<Step> history_;  ///< what was given to the game, to build it again where no arena is
  std::unique_ptr<ScenarioRunner> runner_;
  std::string dataDir_;   ///< private data folder, removed with the session (by its creator)
  int owner_ = 0;         ///< pid that made dataDir_; only it removes the folder
  long frame_ = 0;        ///< frames since Start
  long run_ = 0;          ///< frames run in all
};

}  // namespace polyx
