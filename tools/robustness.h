#pragma once
// How well a person wins the levels: the stored solutions replayed with a person's misses
// (`tolerance`), and the adaptive player who misses at random and plans again (`noisy`).
#include "solution_file.h"
#include "tool_options.h"

#include <array>
#include <string>

namespace polyx {

/// CPU seconds of one plan of the adaptive player when the gate plays it, in generate and
/// verify alike.
inline constexpr double kGatePlanSeconds = 10.0;

/// The misses a stored solution is replayed with, in the order of the tolerance table.
inline constexpr int kToleranceCases = 13;

struct ToleranceRow {
  int level = 0;
  bool exact = false;                      ///< the solution as stored
  std::array<bool, kToleranceCases> won{};  ///< per case of ToleranceCaseName
  bool paced = false;                      ///< every shot after the first waits kMinGap or more
  std::string error;                       ///< no stored solution, or it could not be read
  /// Won under ±3° and under ×0.9 and ×1.1, each alone.
  bool Robust() const;
  /// Robust() and won under the four combinations of ±3° with ×0.9 and ×1.1.
  bool PassesGate() const;
};

/// True when each shot after the first comes at least kMinGap after the one before.
bool PacedForOneFinger(const Solution& s);

/// "+1°", "-3° ×0.9", "+0.3 s", ...
std::string ToleranceCaseName(int k);

/// The gate's part of the table: `s` as stored, then under ±3°, ×0.9, ×1.1 and the four
/// combinations, stopping at the first loss. True when all win.
bool SurvivesMisses(const Solution& s, const std::string& levelsDir);

/// Replays `s` under every case.
ToleranceRow MeasureTolerance(const Solution& s, const std::string& levelsDir);

/// `polyx-levels tolerance`: the table per level and in sum; 0 when every level is robust.
int RunTolerance(const ToolOptions& o);
/// `polyx-levels noisy`: K runs of the adaptive player per level, each with its own relabelling.
int RunNoisy(const ToolOptions& o);

}  // namespace polyx
