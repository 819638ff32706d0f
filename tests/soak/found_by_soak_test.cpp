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

// A level left while its end was still on its way (the lost panel comes 2.8 s after the loss, the
// win panel after the tally) used to put that panel over the next level, where its restart button
// then ran under a paused game and started an empty board that counted as won.
TEST(FoundBySoak, AnEndPanelStaysAwayFromTheNextLevel) {
  struct Case {
    const char* what;
    GameState end;
    const char* panel;
  };
  for (const Case& c : {Case{"lost", GameState::lost, "lostPanel"}, Case{"won", GameState::winning, "winPanel"}}) {
    SCOPED_TRACE(c.what);
    TempFolder data;
    SoakApp game(data.path());
    game.Run("start 1");
    GameManager* gm = GameManager::instance;
    // As the frame loop ends a level.
    gm->gameState = c.end;
    if (c.end == GameState::lost) gm->GameOver("Unsolvable");
    else gm->GameWin();
    game.Run("start 2");
    game.Run("seconds 8");
    EXPECT_EQ(gm->gameState, GameState::running);
    EXPECT_FALSE(gm->lostPanel->activeSelf());
    EXPECT_FALSE(gm->winPanel->activeSelf());
    EXPECT_FALSE(gm->awardPanel->activeSelf()) << c.panel;
  }
}

// Two level starts while the board swings back (a double tap on start, or the runner's start right
// after the next-level button) used to build the level twice: twice its shapes on one board.
TEST(FoundBySoak, ASecondStartDuringTheSwingBuildsTheLevelOnce) {
  TempFolder data;
  SoakApp game(data.path());
  GameManager* gm = GameManager::instance;
  game.runner->FramesUntil([gm] { return gm->startUpDone; }, 10.0);
  if (gm->tutorPanel && gm->tutorPanel->activeSelf()) gm->tutorOKClick();
  gm->levelManager->currentLevel = 1;
  gm->LSPstartClick();
  gm->LSPstartClick();
  game.Run("until running 5");
  EXPECT_EQ(game.Shapes().size(), 2u);  // the fixture's level 1 places two
  EXPECT_EQ(gm->levelManager->stuckCounter, 0);
}

}  // namespace
}  // namespace polyx::test
