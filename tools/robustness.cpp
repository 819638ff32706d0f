/*
 * Measures how much inaccuracy the levels forgive, by replaying stored solutions with fixed errors
 * in aim, force and timing, and by letting an adaptive player play with random misses. Both
 * commands queue jobs in a ChildPool, get text back from them, decode it in a callback and print
 * their sums once the pool has run. The fixed errors are known by their index in kCases, and the
 * table columns, the row checks and SurvivesMisses all rely on that order.
 */
#include "robustness.h"

#include "child_process.h"
#include "solver.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace polyx {

namespace {

// One deliberate error: degrees added to the aim, a factor on the force and seconds of delay. The
// neutral values are 0, 1 and 0.
struct Case {
  double rotate, scale, delay;
};

// ±1°, ±3°, ±5°, ×0.9, ×1.1, ±3° with ×0.9 and ×1.1, +0.3 s.
constexpr Case kCases[kToleranceCases] = {
    {1, 1, 0},     {-1, 1, 0},     {3, 1, 0},     {-3, 1, 0},    {5, 1, 0},  {-5, 1, 0},
    {0, 0.9, 0},   {0, 1.1, 0},    {3, 0.9, 0},   {-3, 0.9, 0},  {3, 1.1, 0}, {-3, 1.1, 0},
    {0, 1, 0.3},
};

// Columns of the table: a name and the cases that must all be won.
struct Column {
  const char* name;
  // Indices into kCases and equally into ToleranceRow::won. Reordering kCases means changing these
  // lists and those in Robust, PassesGate and SurvivesMisses.
  std::vector<int> cases;
};

const std::vector<Column>& Columns() {
  static const std::vector<Column> c = {
      {"±1°", {0, 1}},    {"±3°", {2, 3}},    {"±5°", {4, 5}},          {"×0.9", {6}},   {"×1.1", {7}},
      {"±3°×0.9", {8, 9}}, {"±3°×1.1", {10, 11}}, {"+0.3s", {12}},
  };
  return c;
}

// `s` right-aligned in `width` columns; the table's names carry ° and ×, two bytes each.
std::string Cell(const std::string& s, int width) {
  int shown = 0;
  // Counts characters by skipping UTF-8 continuation bytes, whose top bits are 10. "±1°" has five
  // bytes but counts as 3, so a width of 8 gets five spaces.
  for (unsigned char c : s) shown += (c & 0xC0) != 0x80 ? 1 : 0;
  // The max keeps a text wider than the column from turning into a huge unsigned count.
  return std::string(static_cast<size_t>(std::max(0, width - shown)), ' ') + s;
}

bool AllWon(const ToleranceRow& r, const std::vector<int>& cases) {
  for (int k : cases)
    if (!r.won[static_cast<size_t>(k)]) return false;
  return true;
}

// Fills the error on failure. A readable file is still refused when its level line differs from
// the level asked for, so a misplaced file cannot stand in for another level.
bool LoadSolution(const std::string& dir, int level, Solution& s, std::string& error) {
  const std::string path = SolutionPath(dir, level);
  std::ifstream f(path);
  if (!f) {
    error = "no stored solution at " + path;
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  if (!ReadSolution(ss.str(), s, error)) return false;
  if (s.level != level) {
    error = path + " is for level " + std::to_string(s.level);
    return false;
  }
  return true;
}

// Packs a row into one line: level, two flags for exact and paced, 13 case flags, then the error.
// Level 7 won exactly but too fast starts "7 10 ". The error comes last because it may contain
// spaces. DecodeRow must change together with this.
std::string EncodeRow(const ToleranceRow& r) {
  std::string s = std::to_string(r.level) + " " + (r.exact ? "1" : "0") + (r.paced ? "1" : "0") + " ";
  for (bool w : r.won) s += w ? '1' : '0';
  s += " " + r.error;
  return s;
}

bool DecodeRow(const std::string& text, ToleranceRow& r) {
  std::istringstream in(text);
  std::string exact, won;
  // The length checks also keep the indexing below within bounds.
  if (!(in >> r.level >> exact >> won) || won.size() != kToleranceCases || exact.size() != 2) return false;
  r.exact = exact[0] == '1';
  r.paced = exact[1] == '1';
  for (size_t k = 0; k < won.size(); ++k) r.won[k] = won[k] == '1';
  // The rest of the line still begins with the separating space, so one space is removed to get
  // the error back unchanged.
  std::getline(in, r.error);
  if (!r.error.empty() && r.error[0] == ' ') r.error.erase(0, 1);
  return true;
}

}  // namespace

// Indices 2 and 3 are ±3°, 6 and 7 are the forces ×0.9 and ×1.1.
bool ToleranceRow::Robust() const { return exact && AllWon(*this, {2, 3, 6, 7}); }

bool ToleranceRow::PassesGate() const { return Robust() && AllWon(*this, {8, 9, 10, 11}); }

std::string ToleranceCaseName(int k) {
  const Case& c = kCases[k];
  char buf[48];
  std::snprintf(buf, sizeof buf, "%+.0f° ×%.1f +%.1f s", c.rotate, c.scale, c.delay);
  return buf;
}

// Starts at the second shot, since the first has no shot before it; solutions with one shot or
// none pass. Half a frame at 60 per second, about 0.008 s, is allowed for rounding.
bool PacedForOneFinger(const Solution& s) {
  for (size_t i = 1; i < s.shots.size(); ++i)
    if (s.shots[i].wait < kMinGap - 0.5 / 60.0) return false;
  return true;
}

bool SurvivesMisses(const Solution& s, const std::string& levelsDir) {
  float used = 0.f;
  std::string error;
  if (!Replay(s, levelsDir, used, error)) return false;
  // The same eight cases that PassesGate reads, single errors before combined ones; keep both
  // lists in step.
  for (int k : {2, 3, 6, 7, 8, 9, 10, 11}) {
    const Case& c = kCases[k];
    if (!ReplayPerturbed(s, levelsDir, Perturbation{c.rotate, c.scale, c.delay}, used, error)) return false;
  }
  return true;
}

ToleranceRow MeasureTolerance(const Solution& s, const std::string& levelsDir) {
  ToleranceRow r;
  r.level = s.level;
  r.paced = PacedForOneFinger(s);
  float used = 0.f;
  std::string error;
  r.exact = Replay(s, levelsDir, used, error);
  // Copied before the loop, because the replays below reuse the same error string. The cases are
  // run even after this failure, so the row is complete.
  if (!r.exact) r.error = "the stored solution does not replay: " + error;
  for (int k = 0; k < kToleranceCases; ++k) {
    const Case& c = kCases[k];
    r.won[static_cast<size_t>(k)] = ReplayPerturbed(s, levelsDir, Perturbation{c.rotate, c.scale, c.delay}, used, error);
  }
  return r;
}

int RunTolerance(const ToolOptions& o) {
  std::map<int, ToleranceRow> rows;
  ChildPool pool(o.jobs);
  for (int level = o.from; level <= o.to; ++level)
    if (o.only.empty() || o.only.count(level))
      pool.Add(
        [&o, level] {
          ToleranceRow r;
          r.level = level;
          Solution s;
          // A solution that cannot be loaded still yields a row, with nothing won and the reason
          // in its error, so the level shows up as lost.
          if (!LoadSolution(o.solutionsDir, level, s, r.error)) return EncodeRow(r);
          return EncodeRow(MeasureTolerance(s, o.levelsDir));
        },
        [&rows, level](const std::optional<std::string>& text) {
          ToleranceRow r;
          if (!text || !DecodeRow(*text, r)) {
            // DecodeRow may have filled part of the row before failing, so it starts over from an
            // empty one.
            r = ToleranceRow{};
            r.level = level;
            r.error = "the replay died";
          }
          // Keyed by level, so the table is in level order whatever order the jobs finish in.
          rows[level] = r;
        });
  if (!pool.Run()) {
    std::cerr << "polyx-levels: cannot start a child process\n";
    return 2;
  }
  const auto& cols = Columns();
  std::printf("%5s %5s", "level", "exact");
  // Padded by Cell because printf counts bytes in a width; the cells below are plain ASCII and can
  // use %8s.
  for (const Column& c : cols) std::printf(" %s", Cell(c.name, 8).c_str());
  std::printf("  %s  %s\n", "pace", "±3°,±10% each alone");
  std::vector<int> sums(cols.size(), 0);
  int exact = 0, robust = 0, gate = 0, paced = 0;
  std::vector<int> fragile;
  for (const auto& [level, r] : rows) {
    std::printf("%5d %5s", level, r.exact ? "won" : "LOST");
    for (size_t i = 0; i < cols.size(); ++i) {
      int n = 0;
      for (int k : cols[i].cases) n += r.won[static_cast<size_t>(k)] ? 1 : 0;
      const int all = static_cast<int>(cols[i].cases.size());
      if (n == all) ++sums[i];
      // A column with two cases shows "1/2" when only one of them is won; a single case is either
      // "won" or "-".
      std::string cell = n == all ? "won" : n == 0 ? "-" : std::to_string(n) + "/" + std::to_string(all);
      std::printf(" %8s", cell.c_str());
    }
    exact += r.exact ? 1 : 0;
    robust += r.Robust() ? 1 : 0;
    gate += r.PassesGate() ? 1 : 0;
    if (!r.Robust()) fragile.push_back(level);
    paced += r.paced ? 1 : 0;
    std::printf("  %4s  %s%s%s\n", r.paced ? "ok" : "fast", r.Robust() ? "yes" : "NO", r.error.empty() ? "" : "  ",
                r.error.c_str());
  }
  const double n = static_cast<double>(rows.size());
  std::printf("%5s %4.0f%%", "all", 100.0 * exact / n);
  for (int v : sums) std::printf(" %7.0f%%", 100.0 * v / n);
  std::printf("  %3.0f%%  %.0f%%\n", 100.0 * paced / n, 100.0 * robust / n);
  std::printf("%d of %zu levels won by the stored solution; %d under ±3° and ±10%% force each alone; %d also under "
              "the combined ones; %d stored at a pace of one finger (%.1f s between shots)\n",
              exact, rows.size(), robust, gate, paced, kMinGap);
  if (!fragile.empty()) {
    std::printf("not robust:");
    for (int l : fragile) std::printf(" %d", l);
    std::printf("\n");
  }
  // Only Robust decides the exit code; the combined cases and the pace are just reported.
  return fragile.empty() ? 0 : 1;
}

int RunNoisy(const ToolOptions& o) {
  struct Run {
    int level = 0, k = 0;
    // Built from the base seed, level and run number: base 1, level 12, run 3 gives 101203. Seeds
    // stay distinct within a base while the run number is below 100 and the level below 1000.
    std::uint64_t seed = 0;
    AdaptiveResult r;
  };
  // Filled completely before jobs are added, because the jobs and callbacks hold references to its
  // elements and growing the vector would invalidate them.
  std::vector<Run> runs;
  for (int level = o.from; level <= o.to; ++level)
    for (int k = 0; k < o.runs && (o.only.empty() || o.only.count(level)); ++k) {
      Run run;
      run.level = level;
      run.k = k;
      // Each run is started with its own game seed (its own relabelling) and its own misses.
      run.seed = o.seed * 100000ULL + static_cast<std::uint64_t>(level) * 100ULL + static_cast<std::uint64_t>(k);
      runs.push_back(run);
    }
  ChildPool pool(o.jobs);
  const double budget = o.budget > 0 ? o.budget : 20.0;
  for (Run& run : runs)
    pool.Add(
        [&o, &run, budget] {
          AdaptiveOptions a;
          a.level = run.level;
          a.seed = run.seed;
          // The misses get a different seed from the game's, yet one that follows from it, so a
          // run can be repeated from its printed seed.
          a.noiseSeed = run.seed ^ 0x5bd1e995ULL;
          a.aimDeg = o.aimDeg;
          a.forcePct = o.forcePct;
          a.levelsDir = o.levelsDir;
          a.planBudgetSeconds = budget;
          const AdaptiveResult r = PlayAdaptive(a);
          // Three lines: the numbers, the relabelling, and the ending or error. The callback below
          // reads them in this order.
          return std::string(r.won ? "1" : "0") + " " + std::to_string(r.shots) + " " + std::to_string(r.timeUsed) +
                 "\n" + r.relabelling + "\n" + (r.error.empty() ? r.end : "error: " + r.error);
        },
        [&run](const std::optional<std::string>& text) {
          AdaptiveResult& r = run.r;
          // A missing result becomes empty text and so fails the same read as a garbled one.
          std::istringstream in(text ? *text : "");
          int won = 0;
          if (!(in >> won >> r.shots >> r.timeUsed)) {
            r.end = "the player died";
            return;
          }
          r.won = won == 1;
          // Skips the newline after the numbers; without this the relabelling would be read as
          // empty.
          in.ignore(1);
          std::getline(in, r.relabelling);
          std::getline(in, r.end);
          std::printf("level %3d run %d seed %llu: %s after %d shots, %.1f s (%s) [%s]\n", run.level, run.k,
                      static_cast<unsigned long long>(run.seed), r.won ? "won" : "NOT WON", r.shots, r.timeUsed,
                      r.end.c_str(), r.relabelling.c_str());
          // Flushed so that each result appears as it arrives, even when the output goes to a file
          // or pipe.
          std::fflush(stdout);
        });
  if (!pool.Run()) {
    std::cerr << "polyx-levels: cannot start a child process\n";
    return 2;
  }
  std::map<int, int> wonByLevel;
  std::map<int, std::pair<int, int>> byBin;  // first level of a 20-level bin: won, runs
  for (const Run& run : runs) {
    // Adding 0 still creates the entry, so a level without a win is listed below.
    wonByLevel[run.level] += run.r.won ? 1 : 0;
    // Integer division finds the bin's first level: 45 gives 44 / 20 * 20 + 1 = 41.
    auto& b = byBin[(run.level - 1) / 20 * 20 + 1];
    b.first += run.r.won ? 1 : 0;
    b.second += 1;
  }
  int total = 0;
  for (const auto& [first, b] : byBin) {
    std::printf("levels %3d-%3d: %3d of %3d runs won (%.0f%%)\n", first, first + 19, b.first, b.second,
                100.0 * b.first / b.second);
    total += b.first;
  }
  std::vector<int> never, weak;
  for (const auto& [level, w] : wonByLevel) {
    if (w == 0) never.push_back(level);
    // Compares in whole numbers to avoid rounding: of 5 runs, 3 wins are weak (9 < 10) and 4 are
    // not (12).
    if (w * 3 < o.runs * 2) weak.push_back(level);
  }
  std::printf("the adaptive player at ±%g° and ±%g%% won %d of %zu runs (%.0f%%)\n", o.aimDeg, o.forcePct, total,
              runs.size(), 100.0 * total / static_cast<double>(runs.size()));
  std::printf("never won:");
  for (int l : never) std::printf(" %d", l);
  std::printf("\nwon in fewer than 2 of 3 runs:");
  for (int l : weak) std::printf(" %d", l);
  std::printf("\n");
  return weak.empty() ? 0 : 1;
}

}  // namespace polyx
