#include "levels/level_table.h"

#include <climits>
#include <set>

#include <gtest/gtest.h>

namespace polyx {
namespace {

struct Limits {
  int level;
  int moves;
  float seconds;
};

// At least one level from every row of ten, the first and last level, and every level with an
// unusually short clock or a single move.
constexpr Limits kKnownLimits[] = {
    {1, 4, 15},   {4, 1, 15},   {10, 3, 20},  {16, 5, 30},  {20, 6, 20},  {25, 5, 20},
    {33, 7, 20},  {49, 9, 45},  {52, 9, 35},  {59, 5, 18},  {62, 4, 15},  {70, 9, 35},
    {72, 7, 17},  {86, 2, 20},  {93, 9, 45},  {104, 9, 50}, {105, 8, 15}, {117, 9, 45},
    {127, 6, 16}, {131, 4, 15}, {145, 9, 45}, {157, 8, 28}, {162, 3, 10}, {170, 9, 50},
    {174, 6, 15}, {181, 2, 8},  {184, 6, 10}, {185, 5, 5},  {186, 4, 5},  {187, 3, 6},
    {188, 3, 6},  {191, 5, 40}, {200, 9, 50}, {208, 3, 5},  {210, 4, 30}, {219, 5, 15},
    {221, 2, 5},  {224, 6, 45}, {232, 4, 28}, {241, 4, 40}, {253, 8, 10}, {261, 2, 8},
    {270, 9, 28}, {278, 9, 26}, {281, 2, 10}, {294, 2, 10}, {300, 3, 35}, {302, 5, 29},
    {311, 2, 15}, {320, 3, 18},
};

TEST(LevelTable, KnownLevelsHaveTheirLimits) {
  const LevelTable table = MakeLevelTable();
  for (const Limits& known : kKnownLimits) {
    SCOPED_TRACE(known.level);
    const std::optional<LevelData> data = FindLevelData(table, known.level);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->moves, known.moves);
    EXPECT_EQ(data->timer, known.seconds);
    // The record of level N stands at index N - 1.
    EXPECT_EQ(table[known.level - 1].moves, known.moves);
  }
}

// Sums over all 320 levels: a slip in any single cell of the table changes one of them.
TEST(LevelTable, WholeTableSums) {
  const LevelTable table = MakeLevelTable();
  long moves = 0, seconds = 0, weighted_moves = 0, weighted_seconds = 0;
  for (int i = 0; i < numberOfLevels; ++i) {
    moves += table[i].moves;
    seconds += static_cast<long>(table[i].timer);
    weighted_moves += (i + 1L) * table[i].moves;
    weighted_seconds += (i + 1L) * static_cast<long>(table[i].timer);
  }
  EXPECT_EQ(moves, 1932);
  EXPECT_EQ(seconds, 7801);
  EXPECT_EQ(weighted_moves, 304040);
  EXPECT_EQ(weighted_seconds, 1262424);
}

TEST(LevelTable, EveryLevelHasItsOwnEntryInsideTheRanges) {
  LevelTable table;
  for (LevelData& record : table) record = LevelData{-5, -1.0f};  // stale contents
  InitLevelData(table);

  std::set<int> single_move, five_s, six_s, eight_s;
  for (int level = 1; level <= numberOfLevels; ++level) {
    SCOPED_TRACE(level);
    const LevelData& data = table[level - 1];
    EXPECT_GE(data.moves, 1);
    EXPECT_LE(data.moves, 9);  // below the default of 10: no record kept the default
    EXPECT_GE(data.timer, 5.0f);
    EXPECT_LE(data.timer, 50.0f);
    EXPECT_EQ(data.timer, static_cast<float>(static_cast<int>(data.timer)));  // whole seconds
    if (data.moves == 1) single_move.insert(level);
    if (data.timer == 5.0f) five_s.insert(level);
    if (data.timer == 6.0f) six_s.insert(level);
    if (data.timer == 8.0f) eight_s.insert(level);
  }
  EXPECT_EQ(single_move, (std::set<int>{4}));
  EXPECT_EQ(five_s, (std::set<int>{185, 186, 208, 221}));
  EXPECT_EQ(six_s, (std::set<int>{187, 188}));
  EXPECT_EQ(eight_s, (std::set<int>{181, 261}));
}

TEST(LevelTable, NumbersOutsideTheLevelsFindNothing) {
  const LevelTable table = MakeLevelTable();
  for (const int level : {0, -1, 321, 1000, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(level);
    EXPECT_FALSE(FindLevelData(table, level).has_value());
  }
}

TEST(LevelTable, DefaultRecordIsAboveEveryRealLevel) {
  const LevelData defaults;
  EXPECT_EQ(defaults.moves, 10);
  EXPECT_EQ(defaults.timer, 60.0f);
}

}  // namespace
}  // namespace polyx
