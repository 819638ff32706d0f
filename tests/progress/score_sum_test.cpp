// Best scores read back from a save file are the player's (or an editor's): the game score, their
// sum, must stay an int instead of wrapping around.
#include "progress/score_manager.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(GameScore, HugeRecordsFromAFileDoNotWrapAround) {
  struct Case { int record; int expected; };
  const Case cases[] = {{0, 0}, {7, 7 * 320}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}};
  for (const Case& c : cases) {
    polyx::ScoreManager sm;
    sm.score_data.assign(8192, polyx::ScoreData{c.record});
    EXPECT_EQ(sm.GameScore(), c.expected) << c.record;
  }
}

}  // namespace
