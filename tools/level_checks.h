#pragma once
// Checks of a level in the real game, each in a child process.
#include "level_design.h"

#include <cstdint>
#include <string>

namespace polyx {

/// The inside of the frame as the scene builds it.
BoardArea ReadBoardArea(const std::string& levelsDir);

/// Starts `level` with `seed` and lets the clock run out without a touch: empty when nothing
/// happened (no shape cleared, none born, the level still running), else what did happen.
std::string IdleCheck(int level, std::uint64_t seed, const std::string& levelsDir);

}  // namespace polyx
