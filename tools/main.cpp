// build/polyx-levels: designs the levels, finds a way to win each one in the real game, and checks
// that every level can be won whatever kinds its groups are shown in.
#include "level_generator.h"
#include "robustness.h"
#include "solution_file.h"
#include "solver.h"
#include "tool_options.h"
#include "verifier.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

using namespace polyx;

// The base path is a macro fixed when the tool is built; main falls back to this only when the
// options leave levelsDir empty.
std::string DefaultLevelsDir() { return std::string(POLYX_SOURCE_ASSETS) + "/levels"; }

// Returns 2 on an error, 1 when the search ends without a win and 0 with a solution. Progress goes
// to stderr and the solution alone to stdout, so the output can be redirected straight into a
// solution file.
int RunSolve(const ToolOptions& o) {
  SolveOptions so;
  so.level = o.level;
  so.seed = o.seed;
  so.levelsDir = o.levelsDir;
  // A budget of zero or less counts as not given and becomes 300 seconds.
  so.budgetSeconds = o.budget > 0 ? o.budget : 300.0;
  so.forbidBirths = o.noBirths;
  so.gapSeconds = o.gapSeconds;
  const SolveResult r = Solve(so);
  if (!r.error.empty()) {
    std::cerr << "polyx-levels: level " << o.level << ": " << r.error << "\n";
    return 2;
  }
  std::cerr << "level " << o.level << " seed " << o.seed << ": " << r.shapes << " shapes in " << r.groups
            << " groups (" << r.relabelling << "), " << r.allowance << " moves, " << r.timeLimit << " s; "
            << (r.solved ? "won" : "no win found") << (o.noBirths ? " without a birth" : "") << " after " << r.tried << " shots tried in " << r.searchSeconds
            << " s\n";
  // The speed is game seconds per CPU second: 600 game seconds in 4 CPU seconds print as 150x.
  // With no CPU time measured it prints 0 instead of dividing by zero.
  std::fprintf(stderr, "simulated %ld frames, %.1f game seconds, in %.2f CPU seconds (this process and its children): "
               "%.0fx real time per core\n",
               r.frames, r.simSeconds, r.cpuSeconds, r.cpuSeconds > 0 ? r.simSeconds / r.cpuSeconds : 0.0);
  if (!r.solved) return 1;
  std::cout << WriteSolution(r.solution);
  // The leading '#' makes ReadSolution skip this line, so the summary can stay in the stored file.
  std::cout << "# " << r.solution.shots.size() << " moves of " << r.allowance << ", won after " << r.timeUsed
            << " s of " << r.timeLimit << " s\n";
  return 0;
}

// A level that fails is counted once and the loop goes on, so one run reports the whole range.
int RunReplay(const ToolOptions& o) {
  int failed = 0;
  for (int level = o.from; level <= o.to; ++level) {
    const std::string path = SolutionPath(o.solutionsDir, level);
    std::ifstream f(path);
    if (!f) {
      std::cout << "level " << level << ": no stored solution at " << path << "\n";
      ++failed;
      continue;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    Solution s;
    std::string error;
    float used = 0.f;
    // ReadSolution sets the error only when it fails, so an empty error here means the file was
    // read but names another level.
    if (!ReadSolution(ss.str(), s, error) || s.level != level) {
      std::cout << "level " << level << ": " << path << ": " << (error.empty() ? "wrong level" : error) << "\n";
      ++failed;
      continue;
    }
    if (!Replay(s, o.levelsDir, used, error)) {
      std::cout << "level " << level << ": replay failed: " << error << "\n";
      ++failed;
      continue;
    }
    std::cout << "level " << level << ": won in " << s.shots.size() << " moves after " << used << " s\n";
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  ToolOptions o;
  std::string error;
  if (!ParseToolOptions(std::vector<std::string>(argv + 1, argv + argc), o, error)) {
    std::cerr << "polyx-levels: " << error << "\n" << ToolUsage();
    return 2;
  }
  if (o.levelsDir.empty()) o.levelsDir = DefaultLevelsDir();
  // Must follow the line above, because the default solutions directory is built from the final
  // levelsDir.
  if (o.solutionsDir.empty()) o.solutionsDir = o.levelsDir + "/solutions";
  if (o.command == "solve") return RunSolve(o);
  if (o.command == "replay") return RunReplay(o);
  if (o.command == "verify") return RunVerify(o);
  if (o.command == "tolerance") return RunTolerance(o);
  if (o.command == "noisy") return RunNoisy(o);
  // Whatever command is not matched above ends up here, so a new command needs its own test before
  // this line.
  return RunGenerate(o);
}
