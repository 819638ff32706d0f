// What the level designer plans before the game judges it.
#include "level_design.h"
#include "levels/level_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace polyx::test {
namespace {

TEST(LevelDesign, IdeasAfterTheLessonsAreMixedNeverMoreThanThreeInARow) {
  std::map<std::string, int> seen;
  std::string previous;
  int run = 0;
  for (int level = 11; level <= 320; ++level) {
    const std::string idea = IdeaOfLevel(level);
    ASSERT_FALSE(idea.empty()) << level;
    run = idea == previous ? run + 1 : 1;
    EXPECT_LE(run, 3) << "level " << level << ": " << idea;
    previous = idea;
    seen[idea] += 1;
  }
  for (const char* idea : {"pairs across the board", "chains for combos", "a crowded board", "shapes along the frame",
                           "narrow lanes"})
    EXPECT_GE(seen[idea], 30) << idea;
  EXPECT_GE(seen[kBreedingIdea], 10);
  EXPECT_EQ(IdeaOfLevel(5), "");
}

TEST(LevelDesign, LessonsThatTeachAChainGiveTooFewMovesForPairsAlone) {
  // Moves per lesson from the level table: 3, 1, 2, 3, 3.
  const std::map<int, int> moves = {{3, 3}, {4, 1}, {7, 2}, {8, 3}, {10, 3}};
  for (const auto& [level, allowed] : moves) {
    const Design d = DesignLevel(level, DesignLimits{allowed, 15.f}, BoardArea{}, 1, 0);
    EXPECT_GT(d.ShapeCount(), 2 * allowed) << "level " << level << ": " << d.idea;
    EXPECT_EQ(CheckDesign(d, BoardArea{}), "") << level;
  }
}

TEST(LevelDesign, DesignsAfterSetAsideOnesLeaveAPersonMovesToSpare) {
  // Levels with nine moves and little time: the first design asks for nearly every move, the
  // later ones leave at least two for the shots a person misses.
  for (const auto& [level, seconds] : std::map<int, float>{{189, 20.f}, {271, 24.f}, {287, 30.f}}) {
    const DesignLimits limits{9, seconds};
    const Design first = DesignLevel(level, limits, BoardArea{}, 7, 0);
    EXPECT_GE(first.units.size(), 8u) << level;
    for (int variant = 6; variant < 9; ++variant) {
      const Design d = DesignLevel(level, limits, BoardArea{}, 7, variant);
      EXPECT_EQ(CheckDesign(d, BoardArea{}), "") << level << " variant " << variant;
      EXPECT_LE(d.units.size(), 7u) << level << " variant " << variant << ": " << d.idea;
      EXPECT_GE(d.units.size(), 4u) << level << " variant " << variant;
    }
  }
}

TEST(LevelDesign, BreedingBoardsHoldAnOddCountThatOnlyABirthEvensOut) {
  // Every clear takes two shapes; a breeding board holds an odd number, a pair of one group and
  // three lone shapes of another, so the pair must breed before the last clear. No chains.
  const LevelTable table = MakeLevelTable();
  int boards = 0;
  for (int level = 11; level <= 320; ++level) {
    if (IdeaOfLevel(level) != kBreedingIdea) continue;
    const LevelData lim = table[static_cast<size_t>(level - 1)];
    for (int variant = 0; variant < 4; ++variant) {
      const Design d = DesignLevel(level, DesignLimits{lim.moves, lim.timer}, BoardArea{}, 3, variant);
      ASSERT_EQ(d.idea, kBreedingIdea) << level << " variant " << variant;
      EXPECT_EQ(CheckDesign(d, BoardArea{}), "") << level;
      EXPECT_EQ(d.ShapeCount() % 2, 1) << level;
      int pairs = 0, targets = 0, breedGroup = -1;
      std::map<int, int> targetGroups;
      for (const DesignUnit& u : d.units) {
        if (u.role == UnitRole::kBreed) ++pairs, breedGroup = u.groups[0];
        if (u.role == UnitRole::kTarget) ++targets, targetGroups[u.groups[0]] += 1;
        if (u.role == UnitRole::kClear) {
          EXPECT_EQ(u.groups.size(), 2u) << level;
        }
      }
      EXPECT_EQ(pairs, 1) << level;
      EXPECT_EQ(targets, 3) << level;
      ASSERT_EQ(targetGroups.size(), 1u) << level;
      EXPECT_NE(targetGroups.begin()->first, breedGroup) << level;
      // A move for the birth, one per lone shape, one per pair: within the level's moves.
      EXPECT_LE(static_cast<int>(d.units.size()), lim.moves) << level;
      ++boards;
    }
  }
  EXPECT_GE(boards, 40);
}

TEST(LevelDesign, ABreedingPairIsTwoOfOneGroupAndALoneTargetOneShape) {
  Design d;
  d.units = {DesignUnit{{0, 0}, {glm::vec2(-1, 0), glm::vec2(1, 0)}, UnitRole::kBreed},
             DesignUnit{{1}, {glm::vec2(0, 4)}, UnitRole::kTarget},
             DesignUnit{{1}, {glm::vec2(0, -4)}, UnitRole::kTarget}};
  EXPECT_EQ(CheckDesign(d, BoardArea{}), "");
  d.units[0].groups = {0, 1};
  EXPECT_NE(CheckDesign(d, BoardArea{}), "");
  d.units[0].groups = {0, 0};
  d.units[1].groups = {1, 0};
  d.units[1].cells.push_back(glm::vec2(2, 4));
  EXPECT_NE(CheckDesign(d, BoardArea{}), "");
  // The same two of one group as a plain unit are not a line of fire.
  d.units[1] = DesignUnit{{1}, {glm::vec2(0, 4)}, UnitRole::kTarget};
  d.units[0].role = UnitRole::kClear;
  EXPECT_NE(CheckDesign(d, BoardArea{}), "");
}

}  // namespace
}  // namespace polyx::test
