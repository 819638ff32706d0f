#pragma once
// The local networks count wall time by adding up frame times.

namespace polyx {

/// A sum of frame times a hair short of a limit counts as reaching it (300 frames of 1/60 s are 5 s).
inline constexpr double kWallTimeSlack = 1e-6;

}  // namespace polyx
