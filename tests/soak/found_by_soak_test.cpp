// Faults the soak run found, kept as cases of their own.
#include "progress/temp_folder.h"
#include "soak/soak_app.h"

#include "platform/core/world.h"

#include <gtest/gtest.h>

namespace polyx::test {
namespace {

// The program started again in the same process: the controller of the first run withdrew as the
// shared instance when its world ended, so the second run's controller takes its place instead of
// removing itself as a duplicate.
TEST(FoundBySoak, ASecondRunOfTheProgramHasItsOwnController) {
  TempFolder data;
  {
    SoakApp first(data.path());
    first.Run("start 1");
    ASSERT_NE(GameManager::instance, nullptr);
  }
  EXPECT_EQ(GameManager::instance, nullptr);
  SoakApp second(data.path());
  second.Run("frames 1");
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_EQ(&GameManager::instance->world(), &second.app->world());
  second.Run("start 2");
  EXPECT_EQ(GameManager::instance->gameState, GameState::running);
}

// A tap on the pause button while the board swings back for a restart used to pause a game that
// was not running; the level then started under the pause menu's frozen clock.
TEST(FoundBySoak, ThePauseButtonDuringALevelStartDoesNothing) {
  TempFolder data;
  SoakApp game(data.path());
  game.Run("start 1");
  game.Run("press doPause");
  game.Run("press pauseMenuRestartClick");
  GameManager* gm = GameManager::instance;
  ASSERT_EQ(gm->gameState, GameState::menu);
  game.Run("press doPause");
  EXPECT_EQ(gm->gameState, GameState::menu);
  EXPECT_FALSE(gm->paused);
  game.Run("until running 5");
  EXPECT_FALSE(gm->paused);
  EXPECT_EQ(game.app->world().time().timeScale, 1.f);
  EXPECT_FALSE(gm->pauseMenuPanel->activeSelf());
}

}  // namespace
}  // namespace polyx::test
