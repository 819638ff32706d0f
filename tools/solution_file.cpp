/*
 * Turns a solution into a small line-based text and back, so that a found win can be stored and
 * replayed. The writer puts out a level line, a seed line and one launch line per shot, with '#'
 * lines for human readers. The reader takes the same words, checks the fields' ranges and stops at
 * the first bad line with its number.
 */
#include "solution_file.h"

#include "levels/level_file.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace polyx {

namespace {
constexpr std::size_t kMaxShots = 64;
// Shared by writer and reader so the idea survives a round trip, although its line otherwise
// counts as a comment.
constexpr const char* kIdeaPrefix = "# idea: ";

// NaN fails every comparison, so the range checks alone would let it through.
bool Finite(double v) { return std::isfinite(v); }
}  // namespace

std::string WriteSolution(const Solution& s) {
  std::ostringstream o;
  o << "# Polyx level " << s.level << ": one way to win it\n";
  if (!s.idea.empty()) o << kIdeaPrefix << s.idea << "\n";
  o << "level " << s.level << "\n";
  o << "seed " << s.seed << "\n";
  o << "# wait_s shape name dx dz force\n";
  char buf[256];
  for (const Shot& t : s.shots) {
    // Rounds the wait to four decimals and the rest to six significant digits, so a replay from
    // the file uses slightly rounded values.
    std::snprintf(buf, sizeof buf, "launch %.4f %d %s %.6g %.6g %.6g\n", t.wait, t.shape, t.name.c_str(), t.dx, t.dz,
                  t.force);
    o << buf;
  }
  return o.str();
}

// Parses into a local copy, so `out` is untouched when this returns false.
bool ReadSolution(const std::string& text, Solution& out, std::string& error) {
  Solution s;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  bool haveLevel = false, haveSeed = false;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number in an error matches the file.
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    // Has to come before the comment test, which would skip the line. The prefix must start in the
    // first column, and a later idea replaces an earlier one.
    if (line.rfind(kIdeaPrefix, 0) == 0) s.idea = line.substr(std::string(kIdeaPrefix).size());
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream w(line);
    std::string key;
    w >> key;
    auto bad = [&](const std::string& what) {
      error = "line " + std::to_string(n) + ": " + what;
      return false;
    };
    if (key == "level") {
      if (!(w >> s.level) || s.level < 1 || s.level > 320) return bad("level needs a number 1 to 320");
      haveLevel = true;
    } else if (key == "seed") {
      if (!(w >> s.seed)) return bad("seed needs a whole number");
      haveSeed = true;
    } else if (key == "launch") {
      Shot t;
      if (!(w >> t.wait >> t.shape >> t.name >> t.dx >> t.dz >> t.force)) return bad("launch needs wait shape name dx dz force");
      if (!Finite(t.wait) || t.wait < 0 || t.wait > 3600) return bad("the wait must be 0 to 3600 seconds");
      if (t.shape < 0 || t.shape > 10000) return bad("the shape index must be 0 to 10000");
      if (!Finite(t.dx) || !Finite(t.dz) || (t.dx == 0 && t.dz == 0)) return bad("the direction needs a length");
      if (!Finite(t.force) || t.force <= 0 || t.force > 1000) return bad("the force must be above 0 and at most 1000");
      for (char c : t.name)
        if (!(std::isalnum(static_cast<unsigned char>(c)))) return bad("the shape name must be letters and digits");
      if (s.shots.size() >= kMaxShots) return bad("more than 64 launches");
      s.shots.push_back(t);
    } else {
      return bad("unknown word '" + key + "'");
    }
    std::string extra;
    // Leftover text is refused, even a trailing comment: "seed 5 # x" fails on '#'.
    if (w >> extra) return bad("unexpected '" + extra + "'");
  }
  // Launches are not required here, so a solution without shots still reads.
  if (!haveLevel || !haveSeed) {
    error = "a solution needs a level line and a seed line";
    return false;
  }
  out = s;
  return true;
}

std::string SolutionPath(const std::string& dir, int level) { return dir + "/" + LevelResourceName(level) + ".txt"; }

}  // namespace polyx
