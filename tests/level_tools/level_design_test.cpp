// What the level designer plans before the game judges it.
#include "level_design.h"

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

}  // namespace
}  // namespace polyx::test
