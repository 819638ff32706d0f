// What the stored levels say of their design ideas. The levels stored as "same-kind pairs that
// must breed": the real game, searched with every birth counted as a loss, finds no way to
// empty them, while their stored solution does.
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

// Level `level`'s stored solution; false when there is none.
bool Stored(int level, Solution& out) {
  std::ifstream f(SolutionPath(kLevels + "/solutions", level));
  if (!f) return false;
  std::stringstream text;
  text << f.rdbuf();
  std::string error;
  EXPECT_TRUE(ReadSolution(text.str(), out, error)) << level << ": " << error;
  return error.empty();
}

TEST(StoredIdeas, NoIdeaRunsMoreThanThreeLevelsInARow) {
  // Only levels whose file names its idea count; a level without one ends a run.
  std::string previous;
  int run = 0;
  for (int level = 11; level <= 320; ++level) {
    Solution s;
    const std::string idea = Stored(level, s) ? s.idea : "";
    run = !idea.empty() && idea == previous ? run + 1 : 1;
    EXPECT_LE(run, 3) << "level " << level << ": " << idea;
    previous = idea;
  }
}

TEST(BreedingLevels, StoredBreedingBoardsAreWonOnlyWithABirth) {
  int boards = 0;
  for (int level = 11; level <= 320; ++level) {
    Solution stored;
    std::string error;
    if (!Stored(level, stored) || stored.idea != kBreedingIdea) continue;
    ++boards;
    float used = 0.f;
    EXPECT_TRUE(Replay(stored, kLevels, used, error)) << level << ": " << error;
    // The relabelling of the stored solution and another one: the search finds no win when a
    // birth is a loss (with births it finds the stored one: the solutions were found so).
    for (const std::uint64_t seed : {stored.seed, stored.seed + 1}) {
      SolveOptions o = SolveOptionsFor(level, seed, kLevels, 300.0);  // CPU seconds; it ends long before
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
