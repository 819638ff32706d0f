#include "verifier.h"

#include "child_process.h"
#include "solver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

namespace polyx {

namespace {

// Distinct relabellings each level must be won under.
constexpr int kRelabellings = 4;
// Seeds tried per level at most, when seeds give relabellings already seen.
constexpr int kMaxSeeds = 24;

struct LevelRecord {
  std::map<std::string, SolveResult> byRelabelling;  // the first result of each relabelling
  std::map<std::string, std::uint64_t> seedOf;       // the seed that gave each relabelling
  int nextK = 0;                                      // seeds handed out so far
  int pending = 0;                                    // solves running or queued
  bool crashed = false;                               // a solver child died
  bool Done() const { return static_cast<int>(byRelabelling.size()) >= kRelabellings; }
};

std::uint64_t SeedFor(std::uint64_t base, int level, int k) {
  return base * 7777ULL + static_cast<std::uint64_t>(level) * 131ULL + static_cast<std::uint64_t>(k);
}

}  // namespace

int RunVerify(const ToolOptions& o) {
  const auto t0 = std::chrono::steady_clock::now();
  std::map<int, LevelRecord> records;
  ChildPool pool(o.jobs);
  const double budget = o.budget > 0 ? o.budget : 120.0;
  std::function<void(int)> add = [&](int level) {
    LevelRecord& rec = records[level];
    const int k = rec.nextK++;
    const std::uint64_t seed = SeedFor(o.seed, level, k);
    rec.pending += 1;
    pool.Add(
        [&o, level, seed, budget] {
          SolveOptions so;
          so.level = level;
          so.seed = seed;
          so.levelsDir = o.levelsDir;
          so.budgetSeconds = budget;
          return EncodeResult(Solve(so));
        },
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
        });
  };
  for (int level = o.from; level <= o.to; ++level)
    for (int k = 0; k < kRelabellings; ++k) add(level);
  if (!pool.Run()) {
    std::cerr << "polyx-levels: cannot start a child process\n";
    return 2;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  std::printf("%5s %6s %6s %9s %6s %6s %8s %8s  %s\n", "level", "shapes", "groups", "allowance", "movMin", "movMax",
              "timeMax", "search", "result");
  int passed = 0;
  std::vector<int> failedLevels;
  double searchTotal = 0.0, searchMax = 0.0;
  for (auto& [level, rec] : records) {
    int shapes = 0, groups = 0, allowance = 0, movMin = 99, movMax = 0, won = 0;
    float limit = 0.f, timeMax = 0.f;
    double search = 0.0;
    for (const auto& [lab, r] : rec.byRelabelling) {
      shapes = r.shapes, groups = r.groups, allowance = r.allowance, limit = r.timeLimit;
      search = std::max(search, r.searchSeconds);
      searchTotal += r.searchSeconds;
      if (!r.solved) continue;
      ++won;
      const int m = static_cast<int>(r.solution.shots.size());
      movMin = std::min(movMin, m), movMax = std::max(movMax, m);
      timeMax = std::max(timeMax, r.timeUsed);
    }
    searchMax = std::max(searchMax, search);
    const int distinct = static_cast<int>(rec.byRelabelling.size());
    const bool ok = !rec.crashed && distinct >= kRelabellings && won == distinct;
    char allow[32];
    std::snprintf(allow, sizeof allow, "%d/%.0fs", allowance, limit);
    std::printf("%5d %6d %6d %9s %6d %6d %7.2fs %7.1fs  %s\n", level, shapes, groups, allow, won ? movMin : 0, movMax,
                timeMax, search,
                ok ? "won under 4 relabellings"
                   : (rec.crashed ? "a solver died" : std::to_string(won) + " of " + std::to_string(distinct) + " relabellings won").c_str());
    if (ok) {
      ++passed;
      if (o.writeSolutions) {
        // The relabelling with the lowest seed is the one stored.
        std::string best;
        std::uint64_t bestSeed = ~0ULL;
        for (const auto& [lab, seed] : rec.seedOf)
          if (seed < bestSeed) bestSeed = seed, best = lab;
        std::filesystem::create_directories(o.solutionsDir);
        const std::string path = SolutionPath(o.solutionsDir, level);
        std::ofstream(path + ".tmp") << WriteSolution(rec.byRelabelling[best].solution);
        std::filesystem::rename(path + ".tmp", path);
      }
    } else {
      failedLevels.push_back(level);
    }
  }
  std::printf("verified %d of %d levels under %d distinct relabellings each; %.0f s wall with %d jobs, "
              "search %.0f s in all, longest %.1f s\n",
              passed, static_cast<int>(records.size()), kRelabellings, wall, o.jobs, searchTotal, searchMax);
  if (!failedLevels.empty()) {
    std::printf("not verified:");
    for (int l : failedLevels) std::printf(" %d", l);
    std::printf("\n");
  }
  return failedLevels.empty() ? 0 : 1;
}

}  // namespace polyx
