#pragma once
// A stored way to win a level: the seed the level was started with (it fixes the relabelling of
// kinds and everything else the game draws), then one launch per line with the wait before it.
//
//   # comment
//   # idea: narrow lanes
//   level 12
//   seed 7
//   # wait_s shape name dx dz force
//   launch 0.8333 3 Cube4 0.6 -0.8 14
//
// `wait_s` is game time in seconds from the end of the previous launch (or from the level start)
// to the finger touching the shape, a whole number of frames at the game's frame time; `shape`
// is the shape's place among the board's shapes (placement order), `name` the name it has with
// that seed; (dx, dz) is the board direction of the shot and `force` the aimed force (0 to 30).
// The "# idea:" comment names the design idea the level was made for, so the variety of the
// levels can be read from the stored files.
#include <cstdint>
#include <string>
#include <vector>

namespace polyx {

struct Shot {
  double wait = 0.0;   ///< seconds of game time before the touch; >= 0
  int shape = 0;       ///< index among the level manager's shapes, >= 0
  std::string name;    ///< the shape's name with this seed; no blanks
  double dx = 0.0, dz = 1.0;  ///< board direction; not both zero
  double force = 0.0;  ///< aimed force, above 0 and at most 1000
};

struct Solution {
  int level = 0;              ///< 1 to 320
  std::uint64_t seed = 0;     ///< the game's random seed for the attempt
  std::vector<Shot> shots;    ///< in order; at most 64
  std::string idea;           ///< the level's design idea, when known (a comment line)
};

/// The text of a solution in the format above.
std::string WriteSolution(const Solution& s);
/// Reads a solution; false with `error` naming the line for anything malformed.
bool ReadSolution(const std::string& text, Solution& out, std::string& error);
/// Path of level N's solution under `dir`: dir/levelNNN.txt.
std::string SolutionPath(const std::string& dir, int level);

}  // namespace polyx
