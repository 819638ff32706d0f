#pragma once
// The soak run: hours of play squeezed into a few minutes, checked after every frame.
#include <iosfwd>

namespace polyx {

struct CommandLine;

/// Plays the levels of `cl` (headless, `cl.soakSeconds` of wall time, seeded by `cl.app.seed`)
/// through the real touch path and buttons, with pauses, restarts, level changes, focus changes,
/// back-key presses and restarts of the program on the same data folder (a temporary one unless
/// `cl.app.dataDir` is set). Prints the figures to `out`; returns 0, or 1 after one line on `err`
/// naming the first fault found (or 2 when the run cannot begin).
int RunSoak(const CommandLine& cl, std::ostream& out, std::ostream& err);

}  // namespace polyx
