#pragma once

// The built-in table of every level's limits: how many launches the player may make and how
// many seconds the level clock starts with. The level files give only the layout.

#include <array>
#include <cstdint>
#include <optional>

namespace polyx {

/// One level's limits.
struct LevelData {
  std::int32_t moves = 10;  ///< move allowance; 1 to 9 for every real level, 10 by default
  float timer = 60.0f;      ///< time limit in whole seconds; 5 to 50 for every real level, 60 by default
};

/// Number of levels; levels are numbered 1 to numberOfLevels.
inline constexpr int numberOfLevels = 320;

/// The limits of every level; the record of level N stands at index N - 1.
using LevelTable = std::array<LevelData, numberOfLevels>;

/// Fills `level_data`: every record first gets the defaults (10 moves, 60 s), then each level's
/// own values are written, level 1 first and level 320 last. Every level has its own entry.
void InitLevelData(LevelTable& level_data);

/// A table filled by InitLevelData.
LevelTable MakeLevelTable();

/// The limits of level `level` (1 to 320) from `level_data`; no value for any other number.
std::optional<LevelData> FindLevelData(const LevelTable& level_data, int level);

}  // namespace polyx
