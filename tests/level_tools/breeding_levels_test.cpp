// The levels stored as "same-kind pairs that must breed": the real game, searched with every
// birth counted as a loss, finds no way to empty them, while their stored solution does.
#include "level_design.h"
#include "solution_file.h"
#include "solver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace polyx::test {
namespace {

const std::string kLevels = std::string(POLYX_SOURCE_ASSETS) + "/levels";

TEST(BreedingLevels, StoredBreedingBoardsAreWonOnlyWithABirth) {
  int boards = 0;
  for (int level = 11; level <= 320; ++level) {
    std::ifstream f(SolutionPath(kLevels + "/solutions", level));
    if (!f) continue;
    std::stringstream text;
    text << f.rdbuf();
    Solution stored;
    std::string error;
    ASSERT_TRUE(ReadSolution(text.str(), stored, error)) << level << ": " << error;
    if (stored.idea != kBreedingIdea) continue;
    ++boards;
    float used = 0.f;
    EXPECT_TRUE(Replay(stored, kLevels, used, error)) << level << ": " << error;
    // The relabelling of the stored solution and another one: won by the search, and not won
    // by the same search when a birth is a loss.
    for (const std::uint64_t seed : {stored.seed, stored.seed + 1}) {
      SolveOptions o;
      o.level = level;
      o.seed = seed;
      o.levelsDir = kLevels;
      o.budgetSeconds = 300.0;  // CPU seconds; the search ends long before
      const SolveResult withBirths = Solve(o);
      ASSERT_TRUE(withBirths.error.empty()) << level << ": " << withBirths.error;
      EXPECT_TRUE(withBirths.solved) << "level " << level << " seed " << seed;
      o.forbidBirths = true;
      const SolveResult r = Solve(o);
      ASSERT_TRUE(r.error.empty()) << level << ": " << r.error;
      EXPECT_FALSE(r.solved) << "level " << level << " seed " << seed << " is won without a birth";
      EXPECT_LT(r.searchSeconds, 200.0) << level << ": the search ran out of time rather than of shots";
    }
  }
  EXPECT_GE(boards, 1) << "no stored level is a breeding board";
}

}  // namespace
}  // namespace polyx::test
