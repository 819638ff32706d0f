#include "verifier.h"

#include "child_process.h"
#include "robustness.h"
#include "solver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace polyx {

namespace {

// Distinct relabellings each level must be won under.
constexpr int kRelabellings = 4;
// Seeds tried per level at most, when seeds give relabellings already seen.
constexpr int kMaxSeeds = 24;
// Runs of the adaptive player per relabelling, and how many it must win.
constexpr int kAdaptiveRuns = 3;
constexpr int kAdaptiveWins = 2;
// From this level on, a level the obvious-shot player wins is not a puzzle.
constexpr int kObviousFrom = 11;
// When no relabelling's first solution survives a person's misses: further seeds solved in
// search of one that does (the gate asks for one such solution, not that the first found is).
constexpr int kWitnessSeeds = 8;

// What the gate found for one relabelling of a level.
struct GateResult {
  bool measured = false;
  bool tolerant = false;  // its solution wins under ±3°, ×0.9, ×1.1 and the combined misses
  int adaptiveWins = 0;   // runs won
  int adaptiveRuns = 0;   // runs played: up to kAdaptiveRuns, until the verdict is certain
  bool obvious = false;   // the obvious-shot player wins it
};

struct LevelRecord {
  std::map<std::string, SolveResult> byRelabelling;  // the first result of each relabelling
  std::map<std::string, std::uint64_t> seedOf;       // the seed that gave each relabelling
  std::map<std::string, GateResult> gate;            // per relabelling
  int nextK = 0;                                      // seeds handed out so far
  int pending = 0;                                    // solves running or queued
  bool crashed = false;                               // a solver child died
  int witnessTries = 0;                               // further seeds solved for a robust solution
  bool witness = false;                               // one of them survives a person's misses
  bool Done() const { return static_cast<int>(byRelabelling.size()) >= kRelabellings; }
};

std::uint64_t SeedFor(std::uint64_t base, int level, int k) {
  return base * 7777ULL + static_cast<std::uint64_t>(level) * 131ULL + static_cast<std::uint64_t>(k);
}

std::string EncodeGate(const GateResult& g) {
  return std::to_string(g.tolerant ? 1 : 0) + " " + std::to_string(g.adaptiveWins) + " " +
         std::to_string(g.adaptiveRuns) + " " + (g.obvious ? "1" : "0");
}

bool DecodeGate(const std::string& text, GateResult& g) {
  std::istringstream in(text);
  int t = 0, o = 0;
  if (!(in >> t >> g.adaptiveWins >> g.adaptiveRuns >> o)) return false;
  g.tolerant = t == 1, g.obvious = o == 1, g.measured = true;
  return true;
}

// The gate for one solved relabelling: its solution under a person's misses, the adaptive
// player, and (after the lessons) the obvious-shot player.
GateResult MeasureGate(int level, std::uint64_t seed, const Solution& solution, const ToolOptions& o) {
  GateResult g;
  g.measured = true;
  g.tolerant = SurvivesMisses(solution, o.levelsDir);
  // Runs stop once the verdict is certain.
  for (int k = 0; k < kAdaptiveRuns && g.adaptiveWins < kAdaptiveWins &&
                  g.adaptiveWins + (kAdaptiveRuns - k) >= kAdaptiveWins;
       ++k) {
    AdaptiveOptions a;
    a.level = level;
    a.seed = seed;
    a.noiseSeed = seed * 31ULL + static_cast<std::uint64_t>(k) + 1;
    a.aimDeg = 3.0;
    a.forcePct = 10.0;
    a.levelsDir = o.levelsDir;
    a.planBudgetSeconds = kGatePlanSeconds;
    g.adaptiveWins += PlayAdaptive(a).won ? 1 : 0;
    g.adaptiveRuns += 1;
  }
  std::string error;
  g.obvious = level >= kObviousFrom && ObviousShotsWin(level, seed, o.levelsDir, error);
  return g;
}

struct Bin {
  int levels = 0, passed = 0, allowed = 0, used = 0, shapes = 0, kinds = 0, tolerant = 0, adaptiveWon = 0,
      adaptiveRuns = 0, obvious = 0;
  double timeUsed = 0, timeLimit = 0;
};

}  // namespace

int RunVerify(const ToolOptions& o) {
  const auto t0 = std::chrono::steady_clock::now();
  // Seeds of its own on every run, unless asked for: a level that is won only under the seeds it
  // was made with is found out. The seed is printed so a failure can be played again.
  const std::uint64_t base = o.seedGiven ? o.seed : std::random_device{}() % 1000000ULL + 1;
  std::printf("verify seed %llu (again with --seed %llu)\n", static_cast<unsigned long long>(base),
              static_cast<unsigned long long>(base));
  std::fflush(stdout);
  std::map<int, LevelRecord> records;
  ChildPool pool(o.jobs);
  const double budget = o.budget > 0 ? o.budget : 120.0;
  // Another seed's solution, when every relabelling is gated and none of their solutions
  // survives a person's misses.
  std::function<void(int)> addWitness = [&](int level) {
    LevelRecord& rec = records[level];
    if (rec.witness || rec.witnessTries >= kWitnessSeeds || !rec.Done() ||
        static_cast<int>(rec.gate.size()) < kRelabellings)
      return;
    for (const auto& [lab, g] : rec.gate)
      if (g.tolerant) return;
    const std::uint64_t seed = SeedFor(base, level, kMaxSeeds + rec.witnessTries++);
    pool.Add(
        [&o, level, seed, budget] {
          const SolveResult r = Solve(SolveOptionsFor(level, seed, o.levelsDir, budget));
          return std::string(r.solved && SurvivesMisses(r.solution, o.levelsDir) ? "1" : "0");
        },
        [&, level, seed](const std::optional<std::string>& text) {
          const bool ok = text && *text == "1";
          std::fprintf(stderr, "level %3d seed %-8llu %s\n", level, static_cast<unsigned long long>(seed),
                       ok ? "a solution that survives the misses" : "no solution that survives the misses");
          records[level].witness = records[level].witness || ok;
          addWitness(level);
        });
  };
  std::function<void(int)> add = [&](int level) {
    LevelRecord& rec = records[level];
    const int k = rec.nextK++;
    const std::uint64_t seed = SeedFor(base, level, k);
    rec.pending += 1;
    pool.Add(
        [&o, level, seed, budget] { return EncodeResult(Solve(SolveOptionsFor(level, seed, o.levelsDir, budget))); },
        [&, level, seed](const std::optional<std::string>& text) {
          LevelRecord& r = records[level];
          r.pending -= 1;
          SolveResult res;
          if (!text || !DecodeResult(*text, res) || !res.error.empty()) {
            r.crashed = true;
            if (text && res.error.size()) std::cerr << "level " << level << ": " << res.error << "\n";
            return;
          }
          if (r.Done() || r.byRelabelling.count(res.relabelling)) {
            // Seen before: ask another seed while the level still lacks relabellings.
            if (!r.Done() && r.nextK < kMaxSeeds && static_cast<int>(r.byRelabelling.size()) + r.pending < kRelabellings)
              add(level);
            return;
          }
          r.byRelabelling[res.relabelling] = res;
          r.seedOf[res.relabelling] = seed;
          std::fprintf(stderr, "level %3d seed %-8llu %s in %.1f s\n", level, static_cast<unsigned long long>(seed),
                       res.solved ? "won " : "NOT WON", res.searchSeconds);
          if (!res.solved) return;
          // The gate for this relabelling, in a process of its own.
          const std::string lab = res.relabelling;
          const Solution sol = res.solution;
          pool.Add([&o, level, seed, sol] { return EncodeGate(MeasureGate(level, seed, sol, o)); },
                   [&, level, lab](const std::optional<std::string>& gate) {
                     GateResult g;
                     if (!gate || !DecodeGate(*gate, g)) records[level].crashed = true;
                     records[level].gate[lab] = g;
                     addWitness(level);
                   });
        });
  };
  for (int level = o.from; level <= o.to; ++level)
    if (o.only.empty() || o.only.count(level))
      for (int k = 0; k < kRelabellings; ++k) add(level);
  if (!pool.Run()) {
    std::cerr << "polyx-levels: cannot start a child process\n";
    return 2;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  std::printf("%5s %6s %6s %9s %6s %6s %8s %8s %5s %8s %7s  %s\n", "level", "shapes", "groups", "allowance", "movMin",
              "movMax", "timeMax", "search", "toler", "adaptive", "obvious", "result");
  int passed = 0;
  std::vector<int> failedLevels;
  std::map<int, Bin> bins;
  double searchTotal = 0.0, searchMax = 0.0, cpuTotal = 0.0, simTotal = 0.0;
  for (auto& [level, rec] : records) {
    int shapes = 0, groups = 0, allowance = 0, movMin = 99, movMax = 0, won = 0;
    float limit = 0.f, timeMax = 0.f;
    double search = 0.0;
    for (const auto& [lab, r] : rec.byRelabelling) {
      shapes = r.shapes, groups = r.groups, allowance = r.allowance, limit = r.timeLimit;
      search = std::max(search, r.searchSeconds);
      searchTotal += r.searchSeconds;
      cpuTotal += r.cpuSeconds;
      simTotal += r.simSeconds;
      if (!r.solved) continue;
      ++won;
      const int m = static_cast<int>(r.solution.shots.size());
      movMin = std::min(movMin, m), movMax = std::max(movMax, m);
      timeMax = std::max(timeMax, r.timeUsed);
    }
    searchMax = std::max(searchMax, search);
    int tolerant = 0, adaptiveWon = 0, adaptiveRuns = 0, obvious = 0;
    bool adaptiveOk = true;
    for (const auto& [lab, g] : rec.gate) {
      tolerant += g.tolerant ? 1 : 0;
      adaptiveWon += g.adaptiveWins;
      adaptiveRuns += g.adaptiveRuns;
      obvious += g.obvious ? 1 : 0;
      adaptiveOk = adaptiveOk && g.adaptiveWins >= kAdaptiveWins;
    }
    const int distinct = static_cast<int>(rec.byRelabelling.size());
    const bool allWon = !rec.crashed && distinct >= kRelabellings && won == distinct;
    const bool gated = allWon && static_cast<int>(rec.gate.size()) == won;
    std::string why;
    if (rec.crashed) why = "a solver died";
    else if (!allWon) why = std::to_string(won) + " of " + std::to_string(distinct) + " relabellings won";
    else if (!gated) why = "the gate did not finish";
    else if (tolerant == 0 && !rec.witness) why = "no solution survives a person's misses";
    else if (!adaptiveOk) why = "the adaptive player loses it";
    else if (obvious > 0) why = "the obvious shot wins it";
    const bool ok = why.empty();
    char allow[32], adapt[32], toler[32];
    // "+": a further seed's solution survives the misses where no relabelling's first one did.
    std::snprintf(toler, sizeof toler, "%d/%d%s", tolerant, won, rec.witness ? "+" : "");
    std::snprintf(allow, sizeof allow, "%d/%.0fs", allowance, limit);
    std::snprintf(adapt, sizeof adapt, "%d/%d", adaptiveWon, adaptiveRuns);
    std::printf("%5d %6d %6d %9s %6d %6d %7.2fs %7.1fs %5s %8s %7d  %s\n", level, shapes, groups, allow,
                won ? movMin : 0, movMax, timeMax, search, toler, adapt, obvious,
                ok ? "passes" : why.c_str());
    Bin& b = bins[(level - 1) / 20 * 20 + 1];
    b.levels += 1, b.passed += ok ? 1 : 0, b.allowed += allowance, b.used += movMax, b.shapes += shapes,
        b.kinds += groups, b.tolerant += tolerant > 0 || rec.witness ? 1 : 0, b.adaptiveWon += adaptiveWon,
        b.adaptiveRuns += adaptiveRuns, b.obvious += obvious > 0 ? 1 : 0;
    b.timeUsed += timeMax, b.timeLimit += limit;
    if (ok) {
      ++passed;
      if (o.writeSolutions) {
        // The relabelling with the lowest seed whose solution survives a person's misses.
        std::string best;
        std::uint64_t bestSeed = ~0ULL;
        for (const auto& [lab, seed] : rec.seedOf)
          if (seed < bestSeed && rec.gate[lab].tolerant) bestSeed = seed, best = lab;
        if (!best.empty()) {
          std::filesystem::create_directories(o.solutionsDir);
          const std::string path = SolutionPath(o.solutionsDir, level);
          std::ofstream(path + ".tmp") << WriteSolution(rec.byRelabelling[best].solution);
          std::filesystem::rename(path + ".tmp", path);
        }
      }
    } else {
      failedLevels.push_back(level);
    }
  }
  std::printf("\ndifficulty per 20 levels (means per level; tolerance: levels with a solution that survives a\n"
              "person's misses; adaptive: runs won at ±3° and ±10%%; obvious: levels the obvious shot wins)\n");
  std::printf("%9s %6s %12s %14s %6s %5s %9s %9s %7s\n", "levels", "passed", "moves allow", "time used/lim",
              "shapes", "kinds", "tolerance", "adaptive", "obvious");
  for (const auto& [first, b] : bins) {
    const double n = b.levels;
    char range[16], moves[24], time[24];
    std::snprintf(range, sizeof range, "%d-%d", first, first + 19);
    std::snprintf(moves, sizeof moves, "%.1f/%.1f", b.allowed / n, b.used / n);
    std::snprintf(time, sizeof time, "%.1f/%.1f s", b.timeUsed / n, b.timeLimit / n);
    std::printf("%9s %3d/%-2d %12s %14s %6.1f %5.1f %8.0f%% %8.0f%% %7d\n", range, b.passed, b.levels, moves, time,
                b.shapes / n, b.kinds / n, 100.0 * b.tolerant / n,
                b.adaptiveRuns ? 100.0 * b.adaptiveWon / b.adaptiveRuns : 0.0, b.obvious);
  }
  std::printf("verified %d of %d levels under %d distinct relabellings each and the gate; %.0f s wall with %d jobs, "
              "search %.0f s in all, longest %.1f s; the solver ran %.0fx real time per CPU second\n",
              passed, static_cast<int>(records.size()), kRelabellings, wall, o.jobs, searchTotal, searchMax,
              cpuTotal > 0 ? simTotal / cpuTotal : 0.0);
  if (!failedLevels.empty()) {
    std::printf("not verified:");
    for (int l : failedLevels) std::printf(" %d", l);
    std::printf("\n");
  }
  return failedLevels.empty() ? 0 : 1;
}

}  // namespace polyx
