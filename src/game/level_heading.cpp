/*
 * Formats the in-level heading text; with three 11-character ints it takes 63 of the 96 bytes.
 */
#include "game/level_heading.h"

#include <cstdio>

namespace polyx {

std::string LevelHeading(int level, int hiscore, int gameScore) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "LEVEL %d\nHISCORE: %d\nGAME SCORE: %d", level, hiscore, gameScore);
  return buf;
}

}  // namespace polyx
