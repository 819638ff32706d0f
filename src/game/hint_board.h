#pragma once
// A copy of the board that a hint search plays on: a second, headless app on the same scene with
// the live board's shapes put on it, which keeps nothing on disk. The game's shared statics (the
// controller's and the services' shared instances, the save flags, the last breeding partner)
// are swapped in for the copy whenever it runs and back out after, so the live game never sees
// it. What a shot leads to is played out there by the real game, through a finger's drag.
#include "game/shot_search.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace polyx {

class App;
class World;
class GameManager;
class Admanager;
class FBManager;

/// One child of the level manager as a player could tell it apart.
struct ShapeState {
  std::string name;          ///< object name, e.g. "Cube3"
  std::string templateName;  ///< the template it was made from, e.g. "Cube"
  bool onBoard = false;      ///< active and not being removed
  glm::vec3 pos{0.f};
  glm::quat rot{1.f, 0.f, 0.f, 0.f};
  glm::vec3 velocity{0.f}, angularVelocity{0.f};
  bool gravity = false;
  bool mature = false;
  float canMakeChildren = 0.f;
  std::string animState;     ///< the growing animation: state, seconds into it, ended
  float animTime = 0.f;
  bool animFinished = false;
};

/// The board and the level's state at one moment: what a search needs to play on from there.
struct BoardState {
  int level = 1;
  float timer = 0.f, initTimer = 0.f;
  int moves = 0, initMoves = 0, prevMoves = 0;
  bool noBonus = false;
  bool considerTimer = true;
  int combo = 0;
  float moveDelay = 0.f;
  bool moveDetected = false;
  int nextNameNumber = 0;
  std::string dontCreate;           ///< the last breeding partner
  glm::quat boardTurn{1.f, 0.f, 0.f, 0.f};  ///< rotation of `game`
  glm::vec3 framePos{0.f};
  glm::quat frameRot{1.f, 0.f, 0.f, 0.f};
  bool frameKinematic = true;
  bool frameWalls = true;           ///< the four walls' colliders are on
  std::vector<ShapeState> shapes;   ///< every child of the level manager, in child order
};

/// Reads the board of the game that `gm` leads (the live one or a copy).
BoardState CaptureBoard(const GameManager& gm);

class HintBoard {
 public:
  /// Builds the copy of the app `live` runs in, with `board` on it, running. Null with `error`
  /// when no copy can be made (a world without an app, a scene that does not load).
  static std::unique_ptr<HintBoard> Make(World& live, const BoardState& board, std::string& error);
  ~HintBoard();
  HintBoard(const HintBoard&) = delete;
  HintBoard& operator=(const HintBoard&) = delete;

  /// The copy's board as it is now.
  BoardState Save() const;
  /// Puts `s` (the live board, or one saved from this copy) on the copy; frame count and all.
  void Restore(const BoardState& s, long frame);
  /// One frame of the copy.
  void Frame();
  /// Launches shape `index` along the board direction (dx, dz) with `force` by a finger's drag
  /// (three frames); false when the shape is not on the board or the game took no move.
  bool Launch(int index, float dx, float dz, float force);

  /// The shapes on the board, as the search sees them.
  std::vector<BoardShape> Shapes() const;
  std::string ShapeName(int index) const;
  bool Running() const;
  bool Won() const;
  /// A move is in progress or a shape moves faster than the settling speed.
  bool Moving() const;
  /// A grown shape is on the board and not being removed: a person could shoot it.
  bool AnyShooter() const;
  int MovesLeft() const;
  float TimeLeft() const;
  int ActiveCount() const;
  std::optional<glm::vec2> ScreenOf(const glm::vec3& p) const;
  glm::vec2 ScreenSize() const;
  float Dt() const;
  /// Frames since the copy was made or last restored (the restored count).
  long FrameNumber() const { return frame_; }

 private:
  /// The game's shared statics of one side, live or copy.
  struct Statics {
    GameManager* controller = nullptr;
    bool dataSaveDirty = false, achSaveDirty = false;
    std::string dontCreate;
    Admanager* ads = nullptr;
    FBManager* share = nullptr;
  };
  /// While it lives the copy's statics are in place; the live game's come back after.
  class Scope {
   public:
    explicit Scope(const HintBoard& b);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    const HintBoard& board_;
    Statics live_;
  };
  static Statics Take();
  static void Put(Statics& s);

  HintBoard() = default;
  void Apply(const BoardState& s);

  std::unique_ptr<App> app_;
  GameManager* gm_ = nullptr;  ///< the copy's controller
  mutable Statics own_;        ///< the copy's statics while the live game's are in place
  long frame_ = 0;
};

}  // namespace polyx
