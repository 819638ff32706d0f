#pragma once
// The command line of build/polyx-levels.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace polyx {

struct ToolOptions {
  std::string command;          ///< generate, solve, verify, replay, tolerance, noisy
  int level = 0;                ///< solve, replay: the level
  int from = 1, to = 320;       ///< generate, verify, replay: the range of levels
  std::uint64_t seed = 1;       ///< solve: the game's seed; generate: the design seed; verify: the first seed
  bool seedGiven = false;       ///< --seed was on the command line
  int jobs = 1;                 ///< processes at once
  double budget = 0.0;          ///< seconds per search; 0: the command's default
  std::string levelsDir;        ///< folder of level files
  std::string solutionsDir;     ///< folder of stored solutions
  bool writeSolutions = false;  ///< verify: store one solution per level
  bool noBirths = false;        ///< solve: a birth on the board ends the try as lost
  std::set<int> only;           ///< generate, verify, tolerance: just these levels of the range (empty: all)
  int runs = 3;                 ///< noisy: runs per level
  double aimDeg = 3.0;          ///< noisy: largest aim miss, degrees
  double forcePct = 10.0;       ///< noisy: largest force miss, percent
  double gapSeconds = 0.0;      ///< solve: shortest time between shots (0: a person's pace)
};

/// Parses the words after the program name; false with `error` for anything unknown or malformed.
bool ParseToolOptions(const std::vector<std::string>& args, ToolOptions& out, std::string& error);
/// The usage text.
std::string ToolUsage();

}  // namespace polyx
