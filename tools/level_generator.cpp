#include "level_generator.h"

#include "child_process.h"
#include "level_checks.h"
#include "level_design.h"
#include "robustness.h"
#include "levels/level_file.h"
#include "levels/level_table.h"
#include "solver.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace polyx {

namespace {

namespace fs = std::filesystem;

// Relabellings a design must be won under before it is kept: more than verify asks for, so a
// design that is won only by luck of the kinds is set aside here rather than found out there.
constexpr int kRelabellings = 10;
// A board of two groups has only 30 relabellings (an ordered pair of the six kinds): it is won
// under every one, so no start of the game can deal it a pair of kinds it was not made for.
constexpr int kTwoGroupRelabellings = 30;
// Seeds drawn to find the relabellings; a seed whose relabelling was seen costs no search.
constexpr int kRelabellingSeeds = 400;
// Of the relabellings won, how many may have only a win that a person's misses lose: one in
// five. A design whose plans are knife-edge under many relabellings is one a person who aims
// well still loses, whatever kinds the game deals.
constexpr int kFragileShare = 5;
// A breeding board's line runs through a birth, and where the born shape comes to rest moves with
// every miss: a line replayed blind after a miss is lost there far more often than on a board of
// plain clears, while a person (and the adaptive player) looks at the newborn and aims again. So
// there up to half the relabellings may lack a blind win; the adaptive player's games below, which
// re-plan after each shot as a person does, must still all be won.
constexpr int kBreedingFragileShare = 2;
// Designs tried per level before the generator gives up on it.
constexpr int kVariants = 16;
// Search time per relabelling while designing.
constexpr double kDesignBudget = 25.0;
// The adaptive player's runs per relabelling, and how many it must win: all of them, a margin
// over the two of three that verify asks, since a person plays a level under many relabellings.
constexpr int kAdaptiveRuns = 3;
constexpr int kAdaptiveWins = 3;
// Further games of the adaptive player after those, one each under a seed of its own (its own deal
// of kinds and its own misses), every one of which it must win. Some designs have deals under
// which no line survives a person's misses, and such a deal is lost in most of its runs. A design
// with one such deal in ten gets past the relabellings above about a third of the time, and past
// these as well about one time in twelve. Verify deals kinds of its own, and would find it out.
constexpr int kSpotGames = 20;
// From this level on, a design the obvious-shot player wins is not a puzzle.
constexpr int kObviousFrom = 11;
// Relabellings the obvious shot is tried under beyond those the solver won.
constexpr std::uint64_t kObviousExtraSeeds = 18;

struct GateVerdict {
  std::string problem;  // empty when the design passes
  Solution kept;        // a solution that survives a person's misses
};

// One game of the adaptive player as the gate plays it, in a process of its own; false when it
// loses or the process dies.
bool AdaptiveWins(int level, std::uint64_t seed, std::uint64_t noiseSeed, const std::string& dir) {
  const std::optional<std::string> t = RunInChild([&] {
    AdaptiveOptions a;
    a.level = level;
    a.seed = seed;
    a.noiseSeed = noiseSeed;
    a.levelsDir = dir;
    a.planBudgetSeconds = kGatePlanSeconds;
    return std::string(PlayAdaptive(a).won ? "1" : "0");
  });
  return t && *t == "1";
}

// The robustness gate: a solution that wins under a person's misses, the adaptive player winning
// under every relabelling and in further games, and (after the lessons) no win for the obvious
// shot. Each check runs in a process of its own.
GateVerdict Gate(int level, bool breeding, const std::vector<std::pair<std::uint64_t, Solution>>& found,
                 const std::string& dir) {
  GateVerdict v;
  bool tolerant = false;
  int fragile = 0;
  const int share = breeding ? kBreedingFragileShare : kFragileShare;
  for (const auto& [seed, sol] : found) {
    const std::optional<std::string> t =
        RunInChild([&sol = sol, &dir] { return SurvivesMisses(sol, dir) ? std::string("1") : std::string("0"); });
    if (t && *t == "1") {
      if (!tolerant) v.kept = sol;
      tolerant = true;
    } else if (++fragile > static_cast<int>(found.size()) / share) {
      v.problem = std::to_string(fragile) + " relabellings have no win that survives ±3° and ±10% force";
      return v;
    }
  }
  if (!tolerant) {
    v.problem = "no solution survives ±3° and ±10% force";
    return v;
  }
  if (level >= kObviousFrom) {
    // The obvious shot costs no search: it is tried under many more relabellings than the
    // solver, since verify draws relabellings of its own.
    std::vector<std::uint64_t> seeds;
    for (const auto& [seed, sol] : found) seeds.push_back(seed);
    for (std::uint64_t k = 0; k < kObviousExtraSeeds; ++k) seeds.push_back(found.front().first * 7919ULL + k + 1);
    const std::optional<std::string> t = RunInChild([&] {
      for (const std::uint64_t seed : seeds) {
        std::string error;
        if (ObviousShotsWin(level, seed, dir, error)) return std::to_string(seed);
      }
      return std::string("none");
    });
    if (!t || *t != "none") {
      v.problem = "the obvious shot wins it with seed " + (t ? *t : std::string("?"));
      return v;
    }
  }
  for (const auto& [seed, sol] : found) {
    int wins = 0;
    for (int k = 0; k < kAdaptiveRuns && wins + (kAdaptiveRuns - k) >= kAdaptiveWins; ++k) {
      wins += AdaptiveWins(level, seed, seed * 31ULL + static_cast<std::uint64_t>(k) + 1, dir) ? 1 : 0;
    }
    if (wins < kAdaptiveWins) {
      v.problem = "the adaptive player won " + std::to_string(wins) + " of " + std::to_string(kAdaptiveRuns) +
                  " runs with seed " + std::to_string(seed);
      return v;
    }
  }
  for (int k = 0; k < kSpotGames; ++k) {
    const std::uint64_t s = found.front().first * 104729ULL + static_cast<std::uint64_t>(k) + 1;
    if (!AdaptiveWins(level, s, s * 31ULL + 7, dir)) {
      v.problem = "the adaptive player lost a further game with seed " + std::to_string(s);
      return v;
    }
  }
  return v;
}

// For a board made to need a birth: the first relabelling the search wins with births
// forbidden, as a problem; empty when none is (the board is emptied only by breeding).
std::string WonWithoutBirth(int level, const std::vector<std::pair<std::uint64_t, Solution>>& found,
                            const std::string& dir) {
  for (const auto& [seed, sol] : found) {
    const std::optional<std::string> out = RunInChild([&, seed = seed] {
      SolveOptions so = SolveOptionsFor(level, seed, dir, kDesignBudget);
      so.forbidBirths = true;
      return EncodeResult(Solve(so));
    });
    SolveResult r;
    if (!out || !DecodeResult(*out, r)) return "the solver died";
    if (r.solved) return "won without a birth with seed " + std::to_string(seed);
  }
  return "";
}

bool WriteFile(const fs::path& path, const std::string& text, std::string& error) {
  const fs::path tmp = path.string() + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f || !(f << text) || !(f.flush())) {
      error = "cannot write " + tmp.string();
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    error = "cannot replace " + path.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// Designs, checks and writes one level; returns the report line.
std::string GenerateLevel(int level, const ToolOptions& o, const BoardArea& area) {
  const LevelTable table = MakeLevelTable();
  const LevelData lim = table[static_cast<size_t>(level - 1)];
  const fs::path work = fs::temp_directory_path() / ("polyx-gen-" + std::to_string(::getpid()) + "-" + std::to_string(level));
  fs::create_directories(work);
  const std::string name = LevelResourceName(level) + ".txt";
  std::string last, lastText, rejected;
  Design lastDesign;
  // --budget bounds the whole search for one level (seconds of wall clock); 0: no bound.
  const auto started = std::chrono::steady_clock::now();
  const auto overBudget = [&] {
    return o.budget > 0 &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() > o.budget;
  };
  for (int variant = 0; variant < kVariants && !overBudget(); ++variant) {
    const Design d = DesignLevel(level, DesignLimits{lim.moves, lim.timer}, area, o.seed, variant);
    const std::string problem = CheckDesign(d, area);
    if (!problem.empty()) {
      last = problem;
      rejected += " [" + std::to_string(variant) + ": " + last + "]";
      continue;
    }
    const std::string text = WriteLevelFile(d.Shapes());
    lastText = text;
    lastDesign = d;
    std::string error;
    if (!WriteFile(work / name, text, error)) return "level " + std::to_string(level) + ": " + error;
    bool ok = true;
    for (std::uint64_t k = 0; k < 2 && ok; ++k) {
      const std::string idle = IdleCheck(level, 900 + k, work.string());
      if (!idle.empty()) ok = false, last = idle;
    }
    if (!ok) {
      rejected += " [" + std::to_string(variant) + ": " + last + "]";
      continue;
    }
    std::set<std::string> seen;
    std::vector<std::pair<std::uint64_t, Solution>> found;  // seed and solution of each relabelling
    float worstTime = 0.f;
    int worstMoves = 0;
    const int wanted = d.GroupCount() == 2 ? kTwoGroupRelabellings : kRelabellings;
    for (std::uint64_t k = 0; ok && static_cast<int>(seen.size()) < wanted && k < kRelabellingSeeds; ++k) {
      const std::uint64_t seed = o.seed * 100000ULL + static_cast<std::uint64_t>(variant) * 1000ULL + k + 1;
      const std::optional<std::string> dealt = RunInChild([&] {
        std::string error;
        return RelabellingOf(level, seed, work.string(), error);
      });
      if (dealt && seen.count(*dealt)) continue;
      const std::optional<std::string> out =
          RunInChild([&] { return EncodeResult(Solve(SolveOptionsFor(level, seed, work.string(), kDesignBudget))); });
      SolveResult r;
      if (!out || !DecodeResult(*out, r)) {
        ok = false, last = "the solver died";
        break;
      }
      if (seen.count(r.relabelling)) continue;
      if (!r.solved) {
        ok = false, last = "no win found for " + r.relabelling;
        break;
      }
      found.emplace_back(seed, r.solution);
      seen.insert(r.relabelling);
      worstTime = std::max(worstTime, r.timeUsed);
      worstMoves = std::max(worstMoves, static_cast<int>(r.solution.shots.size()));
    }
    if (!ok || static_cast<int>(seen.size()) < wanted) {
      if (ok) last = "too few distinct relabellings";
      rejected += " [" + std::to_string(variant) + ": " + last + "]";
      continue;
    }
    const GateVerdict gate = Gate(level, d.idea == kBreedingIdea, found, work.string());
    if (!gate.problem.empty()) {
      last = gate.problem;
      rejected += " [" + std::to_string(variant) + ": " + last + "]";
      continue;
    }
    if (d.idea == kBreedingIdea) {
      last = WonWithoutBirth(level, found, work.string());
      if (!last.empty()) {
        rejected += " [" + std::to_string(variant) + ": " + last + "]";
        continue;
      }
    }
    Solution first = gate.kept;
    first.idea = d.idea;
    fs::create_directories(o.solutionsDir);
    if (!WriteFile(fs::path(o.levelsDir) / name, text, error) ||
        !WriteFile(SolutionPath(o.solutionsDir, level), WriteSolution(first), error))
      return "level " + std::to_string(level) + ": " + error;
    fs::remove_all(work);
    std::ostringstream line;
    line << "level " << level << ": design " << variant << ", " << d.ShapeCount() << " shapes, " << d.GroupCount()
         << " groups, " << d.units.size() << " units for " << lim.moves << " moves / " << lim.timer
         << " s; won under " << seen.size() << " relabellings in up to " << worstMoves << " moves and "
         << worstTime << " s — " << d.idea;
    if (!rejected.empty()) line << "; set aside:" << rejected;
    return line.str();
  }
  fs::remove_all(work);
  // Nothing passed. A level that exists keeps its file and stored solution (they still replay);
  // a new one gets the last design, so the set is whole. Either way, say so.
  std::string error;
  const fs::path file = fs::path(o.levelsDir) / name;
  if (!lastText.empty() && !fs::exists(file)) WriteFile(file, lastText, error);
  return "level " + std::to_string(level) + ": UNVERIFIED, " + (fs::exists(file) ? "kept as it was" : "no file") +
         " (" + last + ")" + (rejected.empty() ? "" : "; set aside:" + rejected);
}

}  // namespace

int RunGenerate(const ToolOptions& o) {
  std::error_code ec;
  fs::create_directories(o.levelsDir, ec);
  if (ec) {
    std::cerr << "polyx-levels: cannot make " << o.levelsDir << ": " << ec.message() << "\n";
    return 2;
  }
  const BoardArea area = ReadBoardArea(o.levelsDir);
  int failed = 0;
  ChildPool pool(o.jobs);
  int count = 0;
  for (int level = o.from; level <= o.to; ++level) {
    if (!o.only.empty() && !o.only.count(level)) continue;
    ++count;
    pool.Add([&o, level, area] { return GenerateLevel(level, o, area); },
             [&failed, level](const std::optional<std::string>& text) {
               const std::string line = text ? *text : "level " + std::to_string(level) + ": UNVERIFIED (the generator died)";
               if (line.find("UNVERIFIED") != std::string::npos) ++failed;
               std::cout << line << std::endl;
             });
  }
  if (!pool.Run()) {
    std::cerr << "polyx-levels: cannot start a child process\n";
    return 2;
  }
  std::cout << (count - failed) << " of " << count << " levels designed, won under " << kRelabellings
            << " relabellings (all " << kTwoGroupRelabellings << " for two groups) and passed the gate" << std::endl;
  return failed == 0 ? 0 : 1;
}

}  // namespace polyx
