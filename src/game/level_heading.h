#pragma once
// The in-level heading: level number, the level's best score and the game score.
#include <string>

namespace polyx {

/// "LEVEL {level}\nHISCORE: {hiscore}\nGAME SCORE: {gameScore}".
std::string LevelHeading(int level, int hiscore, int gameScore);

}  // namespace polyx
