#pragma once
// The solver: searches sequences of launches through the real game, headless. At a branch point
// the game's whole state is saved in this process (game_heap.h): each shot is tried from it and
// the state put back, byte for byte, so the search never needs to replay a prefix. The shots
// it returns are ones a person can make with one finger: the shape shot and the shape it is aimed
// at have grown up, the board has settled, the finger stays on the screen, and a launch comes no
// sooner than kMinGap after the previous one.
#include "game/shot_search.h"
#include "solution_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace polyx {

struct SolveOptions {
  int level = 1;                 ///< 1 to 320
  std::uint64_t seed = 1;        ///< the game's seed: fixes the relabelling of kinds
  std::string levelsDir;         ///< folder of levelNNN.txt
  double budgetSeconds = 120.0;  ///< limit of the search in CPU seconds of its process
  /// A birth ends the try as lost: whether a board can be emptied without breeding (the
  /// search's shots and their order are the same, so this is the same search without births).
  bool forbidBirths = false;
  /// Passes over wins that a person's misses (±3°, ±10 % force) would lose while the budget
  /// lasts, and follows a birth among the first shots; the first win passed over is the answer
  /// when no sturdier one is found.
  bool sturdy = true;
  /// Shortest time between shots, seconds; 0: kMinGap. A slower player than the one the levels
  /// are made for.
  double gapSeconds = 0.0;
  /// When the obvious shots find no win, looks again wider while the budget lasts (shots past
  /// the side of a target, more forces; see ShotSpread). Not with forbidBirths: whether a
  /// board needs a birth is asked of the shots a person sees first, the ones the boards are
  /// made against.
  bool widen = true;
};

struct SolveResult {
  bool solved = false;
  Solution solution;             ///< the shots, when solved
  int shapes = 0;                ///< shapes on the starting board
  int groups = 0;                ///< distinct kinds on the starting board
  int allowance = 0;             ///< the level's moves
  float timeLimit = 0.f;         ///< the level's seconds
  float timeUsed = 0.f;          ///< game seconds from the start to the win
  double searchSeconds = 0.0;    ///< wall clock of the search
  long tried = 0;                ///< shots simulated
  long frames = 0;               ///< game frames simulated by the search, in every process
  double simSeconds = 0.0;       ///< those frames in game seconds
  double cpuSeconds = 0.0;       ///< CPU time of the search, its child processes included
  std::string relabelling;       ///< kind prefix of each starting shape, in placement order
  std::string error;             ///< why it could not run (not: why no solution was found)
};

/// The options of a search of `level` started with `seed`, the other settings as they come.
inline SolveOptions SolveOptionsFor(int level, std::uint64_t seed, const std::string& levelsDir, double budgetSeconds) {
  SolveOptions so;
  so.level = level;
  so.seed = seed;
  so.levelsDir = levelsDir;
  so.budgetSeconds = budgetSeconds;
  return so;
}

/// Searches a winning sequence of launches for `options.level` started with `options.seed`.
SolveResult Solve(const SolveOptions& options);

/// Replays `solution` in a fresh game (the same path as the replay test); true when the level is
/// won within its moves and time. `timeUsed` gets the game seconds to the win.
bool Replay(const Solution& solution, const std::string& levelsDir, float& timeUsed, std::string& error);

/// How a person's shots differ from the planned ones, the same for every shot of a replay.
struct Perturbation {
  double rotateDeg = 0.0;   ///< direction turned by this many degrees (counter-clockwise from above)
  double forceScale = 1.0;  ///< force times this, at most the strongest force a drag can give
  double delay = 0.0;       ///< seconds added to every wait
};

/// Plays `solution` with every shot changed by `p`, as a person following the recipe would: a
/// board cleared before the last shot is a win; a shot whose shape has left the board, or that
/// the game does not take, is a loss. True when won in time.
bool ReplayPerturbed(const Solution& solution, const std::string& levelsDir, const Perturbation& p, float& timeUsed,
                     std::string& error);

/// The adaptive player: plans with the solver from the board as it is, takes the plan's first
/// shot missed at random by up to `aimDeg` degrees and `forcePct` percent of its force, lets the
/// board settle and plans again.
struct AdaptiveOptions {
  int level = 1;
  std::uint64_t seed = 1;        ///< the game's seed (the relabelling)
  std::uint64_t noiseSeed = 1;   ///< draws the misses
  double aimDeg = 3.0;
  double forcePct = 10.0;
  std::string levelsDir;
  double planBudgetSeconds = 20.0;  ///< CPU seconds of one plan
};

struct AdaptiveResult {
  bool won = false;
  int shots = 0;                 ///< shots taken
  int guesses = 0;               ///< shots taken without a winning plan (the best in sight)
  float timeUsed = 0.f;          ///< game seconds to the end
  std::string relabelling;
  std::string end;               ///< how it ended, one line
  std::string error;             ///< why it could not run
};

AdaptiveResult PlayAdaptive(const AdaptiveOptions& options);

/// The kind prefix of each starting shape of `level` started with `seed`, in placement order, as
/// SolveResult::relabelling; empty with `error` set when the level cannot start.
std::string RelabellingOf(int level, std::uint64_t seed, const std::string& levelsDir, std::string& error);

/// The player who does not plan: every shot is the grown shape nearest to a shape of another
/// kind, straight at it with medium force. True when that wins the level started with `seed`.
bool ObviousShotsWin(int level, std::uint64_t seed, const std::string& levelsDir, std::string& error);

}  // namespace polyx

namespace polyx {

/// A result as text lines, to pass it out of a child process.
std::string EncodeResult(const SolveResult& r);
/// Reads EncodeResult's text; false when it is not one.
bool DecodeResult(const std::string& text, SolveResult& out);

}  // namespace polyx
