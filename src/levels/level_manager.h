#pragma once
// The board's owner: level limits, the level start, the level file reader with its random
// relabelling of kinds, pooled placing of shapes, the per-kind counts, the solvability judgement
// and the level clock.
#include "levels/level_table.h"
#include "platform/core/component.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace polyx {

class ScoreManager;

class LevelManager : public Behaviour {
 public:
  const char* TypeName() const override { return "LevelManager"; }
  void Reflect(FieldVisitor& v) override;
  bool Invoke(std::string_view name, const Value& arg) override;
  void Start() override;
  void Update() override;

  ScoreManager* scoreManager = nullptr;  ///< scene
  static constexpr int kNumberOfLevels = numberOfLevels;  ///< 320
  int stuckCounter = 0;      ///< starts of the same level in a row beyond the first; 0 on a new level
  float initTimer = 0.f;     ///< time limit the current attempt started with
  int initMoves = 0;         ///< move allowance the current attempt started with
  bool noBonus = false;      ///< the current attempt is a rewarded retry: no time or move bonus
  float timer = 0.f;         ///< seconds left; runs down only while the game is running, never below 0 for long
  int moves = 0;             ///< launches left
  int prevMoves = 0;         ///< moves the indicators last showed; 0 at level start
  GameObject* timerWatchGO = nullptr;  ///< scene; the stopwatch, restarted at level start
  int levelToLoad = 0;       ///< level number that loadLevel reads
  /// The six shape templates by name, one per kind; their order fixes the kind order of the counts.
  std::vector<std::string> polyxObject{"Cube", "Cone", "Sphere", "Cylinder", "Capsule", "Diamond"};
  int currentLevel = 1;      ///< level selected for play, 1 to 320
  std::vector<int> regGObjInt;            ///< active shapes per template kind; same length as polyxObject
  std::vector<std::string> regGObjString; ///< kind prefix of each template
  LevelTable level_data{};   ///< filled once at start; read-only afterwards
  int prevLevel = -1;        ///< level given to the last StartLevel

  /// Limits of currentLevel (1 to 320) from the table.
  float GetLevelTime() const;
  int GetLevelMoves() const;
  /// Resets frame, scores, limits and clock, then reads and places level `level` (1 to 320).
  /// Returns false, with an error naming the level in the log, when the level file is missing or
  /// places no shape: such an attempt must not be played, since an empty board would count as won.
  bool StartLevel(int level);
  /// Reads level levelToLoad and places its shapes with a fresh random relabelling of kinds.
  /// Returns the number of shapes placed; bad pairs are skipped with a logged error.
  int loadLevel();
  /// A position line "(x, y, z)" as a vector (zero when it holds no three numbers).
  glm::vec3 getVector3(const std::string& rString) const;
  /// Places a shape of template `obj` at `pos`: reuses the first inactive child of its kind,
  /// else makes a new instance named by its kind prefix.
  void CreateObject(const std::string& obj, const glm::vec3& pos);
  /// Deactivates every shape and zeroes the counts; refused (logged) while the game is running.
  void ClearTheBoard();
  /// Kind counts, by the first three characters of a name; unknown kinds are ignored.
  void polyxObjPlus(const std::string& objName);
  void polyxObjMinus(const std::string& objName);
  /// Number of active shapes.
  int PolyxObjCount() const;
  void PolyxObjCountZero();
  /// Whether the shapes left can still be cleared; may show the hard-to-solve hint.
  bool Solvable();
  /// Kind counter index of a name (-1: none).
  int KindSlot(const std::string& name) const;

 private:
  std::vector<std::string> polyxObjectRnd;  ///< templates in the order drawn for the current load
};

}  // namespace polyx
