#pragma once
// The controller's state; stored as an int, values fixed.

namespace polyx {

enum class GameState : int {
  paused = 0,   ///< pause menu up, time scale 0
  running = 1,  ///< a level is being played
  lost = 2,     ///< the level has just been lost
  winning = 3,  ///< the board has just been cleared
  menu = 4,     ///< no level is being played
};

/// "paused", "running", "lost", "winning" or "menu".
const char* GameStateName(GameState s);

}  // namespace polyx
