// The shipped lessons need the idea they teach: played in the real game, the board cannot be won
// without it.
#include "levels/level_file.h"
#include "levels/level_table.h"
#include "solver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace polyx::test {
namespace {

const std::string kLevels = std::string(POLYX_SOURCE_ASSETS) + "/levels";

LevelFile Layout(int level) {
  std::ifstream in(kLevels + "/" + LevelResourceName(level) + ".txt");
  std::stringstream text;
  text << in.rdbuf();
  return ReadLevelFile(text.str(), LevelResourceName(level));
}

SolveResult SolveLesson(int level, std::uint64_t seed, bool forbidBirths) {
  SolveOptions o;
  o.level = level;
  o.seed = seed;
  o.levelsDir = kLevels;
  o.budgetSeconds = 60.0;
  o.forbidBirths = forbidBirths;
  // Whether the board can be won at all is the question here, not how sturdy the win is.
  o.sturdy = false;
  return Solve(o);
}

TEST(LessonLevels, ChainLessonsHoldMoreShapesThanPairShotsCanClear) {
  const LevelTable table = MakeLevelTable();
  for (const int level : {3, 4, 7, 8, 10}) {
    const LevelFile file = Layout(level);
    ASSERT_TRUE(file.errors.empty()) << level;
    EXPECT_GT(file.shapes.size(), 2u * static_cast<size_t>(table[static_cast<size_t>(level - 1)].moves)) << level;
  }
}

TEST(LessonLevels, PairingTheNearestShapesLeavesOneKindAlone) {
  // Lesson 5: the two shapes nearest each other are of two kinds; clearing them first leaves the
  // two of the third kind, which cannot clear each other.
  for (const std::uint64_t seed : {11ULL, 12ULL}) {
    std::string error;
    EXPECT_FALSE(ObviousShotsWin(5, seed, kLevels, error)) << "seed " << seed << " " << error;
    const SolveResult r = SolveLesson(5, seed, false);
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(r.solved) << "seed " << seed;
  }
}

TEST(LessonLevels, TheBreedingLessonIsWonOnlyThroughABirth) {
  // Lesson 6: two pairs and a single, too far apart for one shot to clear more than a pair, so
  // one shape is always left over until a pair has bred a third.
  const LevelFile file = Layout(6);
  std::map<int, int> perKind;
  for (const LevelShape& s : file.shapes) perKind[s.kind] += 1;
  std::multiset<int> counts;
  for (const auto& [kind, n] : perKind) counts.insert(n);
  EXPECT_EQ(counts, (std::multiset<int>{1, 2, 2}));
  for (const std::uint64_t seed : {11ULL, 12ULL}) {
    const SolveResult with = SolveLesson(6, seed, false);
    ASSERT_TRUE(with.error.empty()) << with.error;
    EXPECT_TRUE(with.solved) << "seed " << seed << " (" << with.relabelling << ")";
    const SolveResult without = SolveLesson(6, seed, true);
    EXPECT_FALSE(without.solved) << "seed " << seed << " (" << without.relabelling << ")";
    EXPECT_GT(without.tried, 20) << "the search without births must have tried the clears";
  }
}

}  // namespace
}  // namespace polyx::test
