#pragma once
// How a level is laid out, as a designer plans it: a few "units", each cleared by one launch —
// a pair (shoot one into the other), or a chain of three or four shapes in a tight line that one
// shot sweeps away for a combo. A design is about groups (which shapes share a kind), since the
// game shows the groups in new kinds on every start.
#include "levels/level_file.h"

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace polyx {

/// The inner edges of the board (inside the frame), world x and z.
struct BoardArea {
  float minX = -5.f, maxX = 5.f, minZ = -7.f, maxZ = 7.f;
};

/// What a unit is for.
enum class UnitRole {
  kClear,   ///< a shooter and the shapes of other groups on its line of fire
  kBreed,   ///< two shapes of one group close together: a gentle shot breeds a third
  kTarget,  ///< one shape on its own, to be cleared by a shape bred elsewhere
};

/// One unit of a design: shapes[0] is the shooter, the rest lie on its line of fire.
struct DesignUnit {
  std::vector<int> groups;       ///< group of each shape; neighbours on the line differ (kClear)
  std::vector<glm::vec2> cells;  ///< board position (x, z) of each shape
  UnitRole role = UnitRole::kClear;
};

struct Design {
  int level = 0;
  std::string idea;               ///< what the level teaches or tests, one line
  std::vector<DesignUnit> units;  ///< in the planned order of clearing
  /// The level file's shapes: group g is written as kind g.
  std::vector<LevelShape> Shapes() const;
  int ShapeCount() const;
  int GroupCount() const;
};

/// What the level table gives a design to fit.
struct DesignLimits {
  int moves = 1;
  float seconds = 15.f;
};

/// Designs level `level` for its limits; `variant` picks another design of the same level
/// (the generator asks for the next one when the game finds a design unfair).
Design DesignLevel(int level, const DesignLimits& limits, const BoardArea& area, std::uint64_t seed, int variant);

/// The design idea a level after the lessons is drawn for ("narrow lanes", ...); empty for the
/// lessons, which each have their own.
std::string IdeaOfLevel(int level);

/// The idea of the levels whose board cannot be emptied without a birth.
inline constexpr const char* kBreedingIdea = "same-kind pairs that must breed";

/// The game's judgement whether shapes with these per-group counts can still be cleared.
bool CountsSolvable(const std::vector<int>& counts);

/// Checks the geometric rules of a design: inside the frame with a margin, no two shapes
/// touching, every unit's line of fire clear of the other units. Empty when it passes.
std::string CheckDesign(const Design& d, const BoardArea& area);

}  // namespace polyx
